// The control instructions, and the environment and state images of
// fnstenv/fldenv and fnsave/frstor in their 32-bit protected-mode layout:
// control, status and tag words (each in four bytes, the upper two all
// ones), the instruction pointer and selector with FOP, the data pointer
// and selector; then the registers, ST(0) first, ten bytes each.
#include "unit/Entry.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

constexpr int kRegisters = 28;
constexpr std::uint16_t kReservedOnes = 0xFFFF;

// Read back as the unit keeps it: reserved bit 6 set, bits 13-15 clear.
std::uint16_t Kept(std::uint16_t control) {
  return static_cast<std::uint16_t>((control & ControlWord::kDefinedFields) |
                                    ControlWord::kReservedReadsSet);
}

// ES and B as the flags and masks say.
void Summarise(x87_state& s) {
  s.status = static_cast<std::uint16_t>(Pending(s) ? s.status | kErrorSummary | kBusy
                                                   : s.status & ~(kErrorSummary | kBusy));
}

// The tags of a saved image: empty as kept, the others by each register's
// class.
std::uint16_t FullTags(const x87_state& s) {
  unsigned tags = 0;
  for (int r = 0; r < 8; ++r) {
    const bool empty = ((s.tag >> (2 * r)) & 3U) == static_cast<unsigned>(Tag::Empty);
    const Extended80 x =
        Extended80::FromBits(s.registers[r].sign_exponent, s.registers[r].significand);
    tags |= static_cast<unsigned>(empty ? Tag::Empty : TagOf(x)) << (2 * r);
  }
  return static_cast<std::uint16_t>(tags);
}

}  // namespace

void Initialise(x87_state& s) {
  s.control = ControlWord::kPowerOn;
  s.status = 0;
  s.tag = 0xFFFF;
  s.last_opcode = 0;
}

void LoadControl(x87_state& s, std::uint16_t word) {
  s.control = Kept(word);
  Summarise(s);
}

void StoreEnvironment(const x87_state& s, Memory image) {
  const std::uint16_t words[] = {s.control,     kReservedOnes, s.status,
                                 kReservedOnes, FullTags(s),   kReservedOnes};
  for (int i = 0; i < 6; ++i) image.Write(words[i], 2, 2 * i);
  image.Write(0, 6, 12);  // instruction pointer and selector
  image.Write(s.last_opcode & 0x7FFU, 2, 18);
  image.Write(0, 6, 20);  // data pointer and selector
  image.Write(kReservedOnes, 2, 26);
}

// Only empty or not is taken from the image's tags; the unit tells the
// rest from the registers. ES and B are not taken either: the processor
// sets them from the flags and masks it loads.
void LoadEnvironment(x87_state& s, ReadOnlyMemory image) {
  s.control = Kept(static_cast<std::uint16_t>(image.Read(2)));
  s.status = static_cast<std::uint16_t>(image.Read(2, 4));
  s.last_opcode = static_cast<std::uint16_t>(image.Read(2, 18) & 0x7FFU);
  const auto tags = static_cast<unsigned>(image.Read(2, 8));
  unsigned empty = 0;
  for (int r = 0; r < 8; ++r)
    if (((tags >> (2 * r)) & 3U) == static_cast<unsigned>(Tag::Empty)) empty |= 3U << (2 * r);
  s.tag = static_cast<std::uint16_t>(empty);
  s.tag = static_cast<std::uint16_t>(FullTags(s) | empty);
  Summarise(s);
}

void NoOperation(Unit&, const Operation&) {}

void Initialise(Unit& u, const Operation&) { Initialise(u.State()); }

void ClearExceptions(Unit& u, const Operation&) {
  x87_state& s = u.State();
  s.status = static_cast<std::uint16_t>(s.status &
                                        ~(X87Flags::kAll | kStackFault | kErrorSummary | kBusy));
}

void LoadControlWord(Unit& u, const Operation& o) {
  LoadControl(u.State(), static_cast<std::uint16_t>(o.memory.Read(2)));
}

void StoreControlWord(Unit& u, const Operation& o) { o.memory.Write(u.State().control, 2); }

// fnstsw m16 and fnstsw ax, which the unit writes where the memory operand
// would be.
void StoreStatusWord(Unit& u, const Operation& o) { o.memory.Write(u.State().status, 2); }

void LoadEnvironment(Unit& u, const Operation& o) {
  LoadEnvironment(u.State(), o.memory.Reading());
}

// Every exception masked after: none is pending any more.
void StoreEnvironment(Unit& u, const Operation& o) {
  x87_state& s = u.State();
  StoreEnvironment(s, o.memory);
  LoadControl(s, static_cast<std::uint16_t>(s.control | X87Flags::kAll));
}

void RestoreState(Unit& u, const Operation& o) {
  x87_state_from_fsave(&u.State(), o.memory.Bytes());
}

void SaveState(Unit& u, const Operation& o) {
  x87_state_to_fsave(&u.State(), o.memory.Bytes());
  Initialise(u.State());
}

}  // namespace x87::unit

using namespace x87::unit;

extern "C" {

void x87_init(x87_state* s) {
  Initialise(*s);
  s->generation = X87_GENERATION_SSE3;
}

void x87_state_from_fsave(x87_state* s, const uint8_t image[108]) {
  const ReadOnlyMemory m(image);
  const int top = (m.Read(2, 4) >> 11) & 7;
  for (int i = 0; i < 8; ++i) {
    const x87::Extended80 x = m.ReadExtended(kRegisters + 10 * i);
    s->registers[(top + i) & 7] = {x.significand, x.signExponent};
  }
  LoadEnvironment(*s, m);
}

void x87_state_to_fsave(const x87_state* s, uint8_t image[108]) {
  StoreEnvironment(*s, Memory(image));
  const int top = (s->status >> 11) & 7;
  for (int i = 0; i < 8; ++i) {
    const x87_f80& r = s->registers[(top + i) & 7];
    Memory(image).WriteExtended(x87::Extended80::FromBits(r.sign_exponent, r.significand),
                                kRegisters + 10 * i);
  }
}

}  // extern "C"
