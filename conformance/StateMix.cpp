#include "conformance/StateMix.h"

#include <cstring>

#include "x87/x87.h"

namespace conformance {
namespace {

// What a case fills an instruction's memory operand with: a value of its
// format when it is read, anything when it is written.
UnitOperand OperandOf(const x87_instruction_info& info) {
  if (info.memory_access != X87_READS) return UnitOperand::Output;
  switch (info.memory_format) {
    case X87_MEMORY_FLOAT32:
      return UnitOperand::Float32;
    case X87_MEMORY_FLOAT64:
      return UnitOperand::Float64;
    case X87_MEMORY_FLOAT80:
      return UnitOperand::Extended;
    case X87_MEMORY_INT16:
      return UnitOperand::Int16;
    case X87_MEMORY_INT32:
      return UnitOperand::Int32;
    case X87_MEMORY_INT64:
      return UnitOperand::Int64;
    case X87_MEMORY_BCD:
      return UnitOperand::Bcd;
    case X87_MEMORY_CONTROL_WORD:
      return UnitOperand::Control;
    case X87_MEMORY_ENVIRONMENT:
      return UnitOperand::Environment;
    default:
      return UnitOperand::State;
  }
}

// The x87 instructions as the library's table has them, the transcendental
// ones or the others: each memory form once (addressing [esi]), then each
// register form.
std::vector<UnitForm> Forms(bool transcendental) {
  std::vector<UnitForm> forms;
  const auto runs = [transcendental](const x87_instruction_info& info) {
    return info.kind != X87_KIND_UNDEFINED &&
           ((info.flags & X87_TRANSCENDENTAL) != 0) == transcendental;
  };
  for (unsigned group = 0; group < 8; ++group)
    for (unsigned reg = 0; reg < 8; ++reg) {
      const auto opcode = static_cast<std::uint16_t>(group << 8 | 0x06U | reg << 3);
      const x87_instruction_info& info = *x87_instruction(opcode);
      if (runs(info)) forms.push_back({opcode, OperandOf(info)});
    }
  for (unsigned group = 0; group < 8; ++group)
    for (unsigned modrm = 0xC0; modrm <= 0xFF; ++modrm) {
      const auto opcode = static_cast<std::uint16_t>(group << 8 | modrm);
      const x87_instruction_info& info = *x87_instruction(opcode);
      if (runs(info))
        forms.push_back({opcode, info.memory_bytes == 0 ? UnitOperand::None : OperandOf(info)});
    }
  return forms;
}

// Stores the low `bytes` bytes, lowest first, and drops the rest of the value; more than 8 would
// shift past its width.
void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

const std::vector<UnitForm>& UnitForms() {
  static const std::vector<UnitForm> forms = Forms(false);
  return forms;
}

const std::vector<UnitForm>& TranscendentalUnitForms() {
  static const std::vector<UnitForm> forms = Forms(true);
  return forms;
}

// Any control word: every mask combination, precision (the reserved 01
// too) and rounding, reserved bits set or not.
std::uint16_t StateMix::Control() { return static_cast<std::uint16_t>(Bits()); }

// A whole random state as fnsave writes it, its status word consistent:
// flags raised mostly under their masks, now and then one pending.
void StateMix::State(std::uint8_t image[108]) {
  StateMix& r = *this;
  // Random bytes go in first, so the fields not written below, such as the instruction and data
  // pointers, keep random contents.
  for (int i = 0; i < 108; ++i) image[i] = static_cast<std::uint8_t>(r.Bits());
  const std::uint16_t control = Control();
  unsigned flags = static_cast<unsigned>(r.Bits()) & 0x3F;
  // Seven times in eight only masked flags survive; otherwise an unmasked one may stay raised and
  // make the state pending.
  if (r.Below(8) != 0) flags &= control & 0x3FU;
  const bool pending = (flags & ~control & 0x3FU) != 0;
  // 0x4700 covers the condition codes C0 to C3, and the shift by 11 places a random TOP in bits 11
  // to 13.
  unsigned status = flags | (static_cast<unsigned>(r.Bits()) & 0x4700) | r.Below(8) << 11;
  if ((flags & 1U) != 0 && r.Below(2) != 0) status |= 0x40;  // a stack fault
  // ES (0x80) and B (0x8000) go up together when an unmasked exception is raised.
  if (pending) status |= 0x8080;
  // Now and then ES and B as they need not be: frstor sets them itself.
  if (r.Below(8) == 0) status ^= (r.Bits() & 0x8080U);
  unsigned tag = 0;
  // A register is empty (tag 3) one time in four; the other tags are drawn without regard to the
  // value it gets below.
  for (int reg = 0; reg < 8; ++reg) tag |= (r.Below(4) == 0 ? 3U : r.Below(3)) << (2 * reg);
  Put(image, control, 2);
  Put(image + 4, status, 2);
  Put(image + 8, tag, 2);
  // Registers follow the 28-byte environment, ten bytes apiece: the last starts at 98 and ends at
  // 108.
  for (int i = 0; i < 8; ++i) {
    const x87::Extended80 x = mix_.Next();
    Put(image + 28 + 10 * i, x.significand, 8);
    Put(image + 36 + 10 * i, x.signExponent, 2);
  }
}

// Returns the bits of an IEEE value of the given layout, with the exponent weighted towards the
// edges and towards one.
std::uint64_t StateMix::Float(int exponentBits, int fractionBits) {
  StateMix& r = *this;
  const std::uint64_t maxExponent = (1ULL << exponentBits) - 1;
  const std::uint64_t fraction = r.Bits() & ((1ULL << fractionBits) - 1);
  std::uint64_t exponent = 0;
  switch (r.Below(5)) {
    case 0:
      exponent = 0;  // zeros and denormals
      break;
    case 1:
      exponent = maxExponent;  // infinities and NaNs
      break;
    case 2:
      exponent = r.Bits() & maxExponent;
      break;
    default:
      // Two draws in five land here; for a float the range is 127 - 8 = 119 to 135.
      exponent = (maxExponent >> 1) - 8 + r.Below(17);  // near one
  }
  // Keeping just four fraction bits now and then makes exact zeros and infinities turn up, which a
  // full random fraction would almost never give.
  const std::uint64_t small = r.Below(4) == 0 ? fraction & 0xF : fraction;
  return (r.Bits() & 1U) << (exponentBits + fractionBits) | exponent << fractionBits | small;
}

std::uint64_t StateMix::Integer(int bits) {
  StateMix& r = *this;
  // A shift by 64 is undefined, so the full width gets its mask separately.
  const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  const std::uint64_t sign = 1ULL << (bits - 1);
  switch (r.Below(4)) {
    case 0: {
      static constexpr std::int64_t kSmall[] = {0, 1, -1, 2, -2, 7, 100};
      return static_cast<std::uint64_t>(kSmall[r.Below(7)]) & mask;
    }
    case 1:
      // The two ends of the signed range: 0x8000 and 0x7FFF at 16 bits.
      return (r.Below(2) != 0 ? sign : sign - 1) & mask;
    default:
      return (r.Bits() >> r.Below(static_cast<unsigned>(bits))) & mask;
  }
}

void StateMix::Fill(UnitOperand operand, std::uint8_t* slot, std::size_t size) {
  StateMix& r = *this;
  // The whole slot is randomised before the operand overwrites its start, so None and Output leave
  // random bytes. The slot must hold the operand's full size, up to 108 bytes for State.
  for (std::size_t i = 0; i < size; ++i) slot[i] = static_cast<std::uint8_t>(r.Bits());
  switch (operand) {
    case UnitOperand::Float32:
      return Put(slot, Float(8, 23), 4);
    case UnitOperand::Float64:
      return Put(slot, Float(11, 52), 8);
    case UnitOperand::Int16:
      return Put(slot, Integer(16), 2);
    case UnitOperand::Int32:
      return Put(slot, Integer(32), 4);
    case UnitOperand::Int64:
      return Put(slot, Integer(64), 8);
    case UnitOperand::Extended: {
      const x87::Extended80 x = mix_.Next();
      Put(slot, x.significand, 8);
      return Put(slot + 8, x.signExponent, 2);
    }
    case UnitOperand::Bcd: {
      // Mostly valid digits; now and then any bytes, whose nibbles above 9
      // the processor reads by a rule of its own.
      if (r.Below(4) == 0) return;
      // One to 18 digits, packed two to a byte with the even-numbered one in the low nibble: digit
      // 5 is the high nibble of byte 2. Byte 9 holds just the sign.
      const int digits = 1 + static_cast<int>(r.Below(18));
      std::memset(slot, 0, 10);
      for (int d = 0; d < digits; ++d)
        slot[d / 2] = static_cast<std::uint8_t>(slot[d / 2] | r.Below(10) << (4 * (d % 2)));
      slot[9] = static_cast<std::uint8_t>(r.Bits() & 0x80);
      return;
    }
    case UnitOperand::Control:
      return Put(slot, Control(), 2);
    case UnitOperand::Environment:
    case UnitOperand::State: {
      std::uint8_t image[108];
      State(image);
      // The environment is the first 28 bytes of the full image.
      std::memcpy(slot, image, operand == UnitOperand::State ? 108 : 28);
      return;
    }
    case UnitOperand::None:
    case UnitOperand::Output:
      return;
  }
}

StateCase StateMix::NextCase() {
  const std::vector<UnitForm>& forms = UnitForms();
  const UnitForm& form = forms[Below(static_cast<unsigned>(forms.size()))];
  StateCase c;
  c.opcode = form.opcode;
  std::uint8_t image[108];
  State(image);
  x87_state_from_fsave(&c.before.state, image);
  // A case's line holds no pointers: the state before has them 0, as the
  // runner reads it back, so that what fnstenv and fnsave store is in the
  // line.
  x87_state& s = c.before.state;
  s.instruction_pointer = s.data_pointer = 0;
  s.instruction_selector = s.data_selector = 0;
  std::uint8_t memory[108];
  Fill(form.operand, memory, sizeof memory);
  c.before.memory.assign(memory, memory + OperandBytes(form.opcode));
  c.before.eflags = static_cast<std::uint32_t>(Bits()) & 0x8D5U;
  c.after = c.before;
  return c;
}

}  // namespace conformance
