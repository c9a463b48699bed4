// The layouts, as the processor manuals draw them and this processor
// writes them (each protected-mode and fxsave field checked against its
// own instructions; real mode, which a 64-bit process cannot enter, from
// the manuals' figures alone):
//
// 28 bytes, 32-bit operand size: CW, SW, TW at 0, 4, 8, each with a
// reserved upper half written as ones. Protected mode: FIP at 12, FCS at 16
// and FOP at 18 (its bits 11-15 written 0), FDP at 20, FDS at 24, ones at
// 26. Real mode: the linear FIP's bits 0-15 at 12 (ones above), its bits
// 16-31 in bits 12-27 of the double word at 16, under which bits 0-10 hold
// FOP; the linear FDP's bits 0-15 at 20 (ones above), its bits 16-31 in
// bits 12-27 of the double word at 24, zeros elsewhere.
//
// 14 bytes, 16-bit operand size: CW, SW, TW at 0, 2, 4. Protected mode:
// FIP's low 16 bits at 6, FCS at 8, FDP's at 10, FDS at 12, no FOP. Real
// mode: the 20-bit linear FIP's bits 0-15 at 6, its bits 16-19 in bits
// 12-15 of the word at 8, under which bits 0-10 hold FOP; the linear FDP's
// bits 0-15 at 10 and its bits 16-19 in bits 12-15 of the word at 12.
//
// 512 bytes, fxsave: FCW at 0, FSW at 2, the abridged tag word at 4, a
// reserved byte, FOP at 6; the 32-bit layout FIP at 8, FCS at 12, FDP at
// 16, FDS at 20, each selector with a reserved word after it; the 64-bit
// layout FIP at 8 and FDP at 16, 64 bits each; MXCSR and its mask at 24,
// not the x87's; ST(0) to ST(7) from 32 in 16-byte slots, the six bytes
// after each register reserved. The processor writes its reserved bytes
// as 0.
#include "unit/Images.h"

#include "unit/Entry.h"

namespace x87::unit {
namespace {

constexpr std::uint16_t kReservedOnes = 0xFFFF;
constexpr std::uint16_t kOpcodeBits = 0x7FF;
constexpr int kFxsaveRegisters = 32, kFxsaveSlot = 16;

constexpr bool Real(int mode) { return mode == X87_MODE_REAL_32 || mode == X87_MODE_REAL_16; }
constexpr bool Wide(int mode) { return mode == X87_MODE_PROTECTED_32 || mode == X87_MODE_REAL_32; }

bool IsEmpty(const x87_state& s, int r) {
  return ((s.tag >> (2 * r)) & 3U) == static_cast<unsigned>(Tag::Empty);
}

// The tags of a saved image: empty as kept, the others by each register's
// class.
std::uint16_t FullTags(const x87_state& s) {
  unsigned tags = 0;
  for (int r = 0; r < 8; ++r) {
    const Extended80 x =
        Extended80::FromBits(s.registers[r].sign_exponent, s.registers[r].significand);
    tags |= static_cast<unsigned>(IsEmpty(s, r) ? Tag::Empty : TagOf(x)) << (2 * r);
  }
  return static_cast<std::uint16_t>(tags);
}

// The registers empty where `empty` has their bit, the others tagged by
// their class, as a load finds them; then ES and B, and the version: the
// state is whole.
void Loaded(x87_state& s, unsigned empty) {
  unsigned tags = 0;
  for (int r = 0; r < 8; ++r)
    if (((empty >> r) & 1U) != 0) tags |= 3U << (2 * r);
  s.tag = static_cast<std::uint16_t>(tags);
  s.tag = FullTags(s);
  Summarise(s);
  s.version = X87_STATE_VERSION;
}

// The linear address a real-mode image holds, in its 32 bits.
std::uint32_t Linear(std::uint16_t selector, std::uint64_t pointer) {
  return static_cast<std::uint32_t>((std::uint64_t{selector} << 4) + pointer);
}

int Top(const x87_state& s) { return (s.status >> 11) & 7; }

}  // namespace

bool KnownMode(int mode) { return mode >= X87_MODE_PROTECTED_32 && mode <= X87_MODE_REAL_16; }

int EnvironmentBytes(int mode) { return Wide(mode) ? 28 : 14; }

std::uint16_t Kept(std::uint16_t control) {
  return static_cast<std::uint16_t>((control & ControlWord::kDefinedFields) |
                                    ControlWord::kReservedReadsSet);
}

void Summarise(x87_state& s) {
  s.status = static_cast<std::uint16_t>(Pending(s) ? s.status | kErrorSummary | kBusy
                                                   : s.status & ~(kErrorSummary | kBusy));
}

namespace {

// Each layout its own code, its widths and offsets constants: an image
// moves in a few stores and loads.
template <int mode>
void StoreEnvironmentIn(const x87_state& s, Memory image) {
  constexpr int word = Wide(mode) ? 4 : 2;
  const std::uint16_t words[] = {s.control, s.status, FullTags(s)};
  for (int i = 0; i < 3; ++i) {
    image.Write(words[i], 2, word * i);
    if (word == 4) image.Write(kReservedOnes, 2, word * i + 2);
  }
  const unsigned opcode = s.last_opcode & kOpcodeBits;
  if constexpr (!Real(mode)) {
    image.Write(s.instruction_pointer, word, 3 * word);
    image.Write(s.instruction_selector, 2, 4 * word);
    if (word == 4) image.Write(opcode, 2, 18);
    image.Write(s.data_pointer, word, 5 * word);
    image.Write(s.data_selector, 2, 6 * word);
    if (word == 4) image.Write(kReservedOnes, 2, 26);
    return;
  }
  // The linear addresses' upper bits above FOP, 16 of them in 32-bit
  // operand size, 4 in 16-bit.
  constexpr std::uint32_t upper = word == 4 ? 0xFFFF : 0xF;
  const std::uint32_t ip = Linear(s.instruction_selector, s.instruction_pointer);
  const std::uint32_t dp = Linear(s.data_selector, s.data_pointer);
  image.Write(ip & 0xFFFF, 2, 3 * word);
  image.Write(((ip >> 16) & upper) << 12 | opcode, word, 4 * word);
  image.Write(dp & 0xFFFF, 2, 5 * word);
  image.Write(((dp >> 16) & upper) << 12, word, 6 * word);
  if (word == 4) {
    image.Write(kReservedOnes, 2, 14);
    image.Write(kReservedOnes, 2, 22);
  }
}

// ES and B are not taken from the image: the processor sets them from the
// flags and masks it loads.
template <int mode>
void LoadEnvironmentIn(x87_state& s, ReadOnlyMemory image, const ProcessorRules& rules) {
  constexpr int word = Wide(mode) ? 4 : 2;
  s.control = Kept(static_cast<std::uint16_t>(image.Read(2)));
  s.status = static_cast<std::uint16_t>(image.Read(2, word));
  const auto tags = static_cast<unsigned>(image.Read(2, 2 * word));
  if constexpr (!Real(mode)) {
    s.instruction_pointer = image.Read(word, 3 * word);
    s.instruction_selector = static_cast<std::uint16_t>(image.Read(2, 4 * word));
    s.data_pointer = image.Read(word, 5 * word);
    s.data_selector = static_cast<std::uint16_t>(image.Read(2, 6 * word));
    if constexpr (word == 4)
      s.last_opcode = static_cast<std::uint16_t>(image.Read(2, 18) & kOpcodeBits);
    else if (rules.shortEnvironmentClearsOpcode)
      s.last_opcode = 0;
  } else {
    constexpr std::uint64_t upper = word == 4 ? 0xFFFF : 0xF;
    const std::uint64_t ipAbove = image.Read(word, 4 * word);
    s.instruction_pointer = image.Read(2, 3 * word) | ((ipAbove >> 12) & upper) << 16;
    s.last_opcode = static_cast<std::uint16_t>(ipAbove & kOpcodeBits);
    s.data_pointer = image.Read(2, 5 * word) | ((image.Read(word, 6 * word) >> 12) & upper) << 16;
    s.instruction_selector = s.data_selector = 0;
  }
  unsigned empty = 0;
  for (int r = 0; r < 8; ++r)
    if (((tags >> (2 * r)) & 3U) == static_cast<unsigned>(Tag::Empty)) empty |= 1U << r;
  Loaded(s, empty);
}

template <int mode>
void StoreStateIn(const x87_state& s, Memory image) {
  StoreEnvironmentIn<mode>(s, image);
  constexpr int at = Wide(mode) ? 28 : 14;
  for (int i = 0; i < 8; ++i) {
    const x87_f80& r = s.registers[(Top(s) + i) & 7];
    image.WriteExtended(Extended80::FromBits(r.sign_exponent, r.significand), at + 10 * i);
  }
}

template <int mode>
void LoadStateIn(x87_state& s, ReadOnlyMemory image, const ProcessorRules& rules) {
  constexpr int at = Wide(mode) ? 28 : 14;
  const int top = (image.Read(2, Wide(mode) ? 4 : 2) >> 11) & 7;
  for (int i = 0; i < 8; ++i) {
    const Extended80 x = image.ReadExtended(at + 10 * i);
    s.registers[(top + i) & 7] = {x.significand, x.signExponent};
  }
  LoadEnvironmentIn<mode>(s, image, rules);
}

// `run.template operator()<mode>()` for the mode given at run time.
template <class Run>
void InMode(int mode, Run run) {
  switch (mode) {
    case X87_MODE_PROTECTED_32: return run.template operator()<X87_MODE_PROTECTED_32>();
    case X87_MODE_PROTECTED_16: return run.template operator()<X87_MODE_PROTECTED_16>();
    case X87_MODE_REAL_32: return run.template operator()<X87_MODE_REAL_32>();
    default: return run.template operator()<X87_MODE_REAL_16>();
  }
}

}  // namespace

void StoreEnvironment(const x87_state& s, int mode, Memory image) {
  InMode(mode, [&]<int m>() { StoreEnvironmentIn<m>(s, image); });
}
void LoadEnvironment(x87_state& s, int mode, ReadOnlyMemory image, const ProcessorRules& rules) {
  InMode(mode, [&]<int m>() { LoadEnvironmentIn<m>(s, image, rules); });
}
void StoreState(const x87_state& s, int mode, Memory image) {
  InMode(mode, [&]<int m>() { StoreStateIn<m>(s, image); });
}
void LoadState(x87_state& s, int mode, ReadOnlyMemory image, const ProcessorRules& rules) {
  InMode(mode, [&]<int m>() { LoadStateIn<m>(s, image, rules); });
}

void StoreFxsave(const x87_state& s, int layout, Memory image, const ProcessorRules& rules) {
  image.Write(s.control, 2, 0);
  image.Write(s.status, 2, 2);
  unsigned abridged = 0;
  for (int r = 0; r < 8; ++r)
    if (!IsEmpty(s, r)) abridged |= 1U << r;
  image.Write(abridged, 1, 4);
  image.Write(0, 1, 5);
  const bool pointers = !rules.fxsavePointersOnlyWhenPending || (s.status & kErrorSummary) != 0;
  const auto kept = [&](std::uint64_t field) { return pointers ? field : 0; };
  image.Write(kept(s.last_opcode & kOpcodeBits), 2, 6);
  if (layout == X87_FXSAVE_64) {
    image.Write(kept(s.instruction_pointer), 8, 8);
    image.Write(kept(s.data_pointer), 8, 16);
  } else {
    image.Write(kept(s.instruction_pointer), 4, 8);
    image.Write(kept(s.instruction_selector), 2, 12);
    image.Write(0, 2, 14);
    image.Write(kept(s.data_pointer), 4, 16);
    image.Write(kept(s.data_selector), 2, 20);
    image.Write(0, 2, 22);
  }
  for (int i = 0; i < 8; ++i) {
    const x87_f80& r = s.registers[(Top(s) + i) & 7];
    const int at = kFxsaveRegisters + kFxsaveSlot * i;
    image.WriteExtended(Extended80::FromBits(r.sign_exponent, r.significand), at);
    image.Write(0, 6, at + 10);
  }
}

void LoadFxsave(x87_state& s, int layout, ReadOnlyMemory image, const ProcessorRules& rules) {
  s.control = Kept(static_cast<std::uint16_t>(image.Read(2)));
  s.status = static_cast<std::uint16_t>(image.Read(2, 2));
  s.last_opcode = static_cast<std::uint16_t>(image.Read(2, 6) & kOpcodeBits);
  if (layout == X87_FXSAVE_64) {
    // Canonical: the kept bits' top one copied above them.
    const int dropped = 64 - rules.fxrstor64PointerBits;
    const auto canonical = [&](std::uint64_t p) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(p << dropped) >> dropped);
    };
    s.instruction_pointer = canonical(image.Read(8, 8));
    s.data_pointer = canonical(image.Read(8, 16));
    s.instruction_selector = s.data_selector = 0;
  } else {
    s.instruction_pointer = image.Read(4, 8);
    s.instruction_selector = static_cast<std::uint16_t>(image.Read(2, 12));
    s.data_pointer = image.Read(4, 16);
    s.data_selector = static_cast<std::uint16_t>(image.Read(2, 20));
  }
  for (int i = 0; i < 8; ++i) {
    const Extended80 x = image.ReadExtended(kFxsaveRegisters + kFxsaveSlot * i);
    s.registers[(Top(s) + i) & 7] = {x.significand, x.signExponent};
  }
  Loaded(s, ~static_cast<unsigned>(image.Read(1, 4)) & 0xFFU);
}

}  // namespace x87::unit

using namespace x87::unit;

namespace {

bool Known(const x87_state* s) { return s->version == X87_STATE_VERSION; }
bool KnownLayout(int layout) { return layout == X87_FXSAVE_32 || layout == X87_FXSAVE_64; }

}  // namespace

extern "C" {

int x87_state_from_fstenv(x87_state* s, int mode, const uint8_t* image) {
  if (!KnownMode(mode)) return X87_BAD_ARGUMENT;
  LoadEnvironment(*s, mode, ReadOnlyMemory(image), x87::kAmdZen3);
  return X87_OK;
}

int x87_state_to_fstenv(const x87_state* s, int mode, uint8_t* image) {
  if (!KnownMode(mode) || !Known(s)) return X87_BAD_ARGUMENT;
  StoreEnvironment(*s, mode, Memory(image));
  return X87_OK;
}

int x87_state_from_fsave_mode(x87_state* s, int mode, const uint8_t* image) {
  if (!KnownMode(mode)) return X87_BAD_ARGUMENT;
  LoadState(*s, mode, ReadOnlyMemory(image), x87::kAmdZen3);
  return X87_OK;
}

int x87_state_to_fsave_mode(const x87_state* s, int mode, uint8_t* image) {
  if (!KnownMode(mode) || !Known(s)) return X87_BAD_ARGUMENT;
  StoreState(*s, mode, Memory(image));
  return X87_OK;
}

int x87_state_from_fsave(x87_state* s, const uint8_t image[108]) {
  return x87_state_from_fsave_mode(s, X87_MODE_PROTECTED_32, image);
}

int x87_state_to_fsave(const x87_state* s, uint8_t image[108]) {
  return x87_state_to_fsave_mode(s, X87_MODE_PROTECTED_32, image);
}

int x87_state_from_fxsave(x87_state* s, int layout, const uint8_t image[512]) {
  if (!KnownLayout(layout)) return X87_BAD_ARGUMENT;
  LoadFxsave(*s, layout, ReadOnlyMemory(image), x87::kAmdZen3);
  return X87_OK;
}

int x87_state_to_fxsave(const x87_state* s, int layout, uint8_t image[512]) {
  if (!KnownLayout(layout) || !Known(s)) return X87_BAD_ARGUMENT;
  StoreFxsave(*s, layout, Memory(image), x87::kAmdZen3);
  return X87_OK;
}

}  // extern "C"
