// The systematic level of unit cases: every instruction, from states
// chosen at the edges rather than at random.
#include <array>

#include "conformance/StateMix.h"

namespace conformance {
namespace {

constexpr x87_f80 F80(std::uint16_t signExponent, std::uint64_t significand) {
  return {significand, signExponent};
}

// Each class of value, and values whose rounding is a tie or near one.
constexpr std::array<x87_f80, 17> kValues = {{
    F80(0x0000, 0),                      // +0
    F80(0x8000, 0),                      // -0
    F80(0x0000, 1),                      // the smallest denormal
    F80(0x0000, 0x8000000000000000ULL),  // a pseudo-denormal
    F80(0x3FFF, 0xC000000000000000ULL),  // 1.5
    F80(0xC000, 0xC000000000000000ULL),  // -3
    F80(0x4000, 0xA000000000000000ULL),  // 2.5
    F80(0x3FFE, 0x8000000000000000ULL),  // 0.5
    F80(0x7FFE, 0xFFFFFFFFFFFFFFFFULL),  // the largest
    F80(0x0001, 0x8000000000000000ULL),  // the smallest normal
    F80(0x403E, 0x8000000000000000ULL),  // 2^63
    F80(0x7FFF, 0x8000000000000000ULL),  // +infinity
    F80(0xFFFF, 0x8000000000000000ULL),  // -infinity
    F80(0x7FFF, 0xC000000000000001ULL),  // a quiet NaN
    F80(0x7FFF, 0xA000000000000000ULL),  // a signalling NaN
    F80(0xFFFF, 0xC000000000000000ULL),  // the indefinite
    F80(0x4001, 0x1234567800000000ULL),  // an unnormal: unsupported
}};

// Every exception masked, none, the program's own word, each rounding and
// the two shorter precisions.
constexpr std::array<std::uint16_t, 8> kControls = {0x037F, 0x0340, 0x1332, 0x077F,
                                                    0x0B7F, 0x0F7F, 0x007F, 0x027F};

constexpr std::uint16_t kConditionCodes = X87_C0 | X87_C1 | X87_C2 | X87_C3;

// CF, ZF, PF alone and together, for fcmov; the rest leave them.
constexpr std::array<std::uint32_t, 8> kEflags = {0x000, 0x001, 0x040, 0x004,
                                                  0x041, 0x045, 0x800, 0x080};

void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The memory operand's edge values, the `n`th of them.
void EdgeOperand(UnitOperand operand, std::size_t n, std::uint8_t* at) {
  static constexpr std::uint64_t kFloats[] = {0x3F800000, 0x00000001, 0x7F800001, 0x7FC00000,
                                              0xFF800000, 0x00000000, 0x7F7FFFFF, 0x3EAAAAAB};
  static constexpr std::uint64_t kDoubles[] = {
      0x3FF0000000000000ULL, 0x0000000000000001ULL, 0x7FF0000000000001ULL, 0x7FF8000000000000ULL,
      0xFFF0000000000000ULL, 0x0000000000000000ULL, 0x7FEFFFFFFFFFFFFFULL, 0x3FD5555555555555ULL};
  static constexpr std::int64_t kIntegers[] = {0, 1, -1, 3, -32768, 32767, 0x7FFFFFFF, INT64_MIN};
  static constexpr std::uint16_t kWords[] = {0x037F, 0x0340, 0x0F7F, 0x1332};
  const std::size_t i = n % 8;
  switch (operand) {
    case UnitOperand::Float32:
      return Put(at, kFloats[i], 4);
    case UnitOperand::Float64:
      return Put(at, kDoubles[i], 8);
    case UnitOperand::Int16:
      return Put(at, static_cast<std::uint64_t>(kIntegers[i]), 2);
    case UnitOperand::Int32:
      return Put(at, static_cast<std::uint64_t>(kIntegers[i]), 4);
    case UnitOperand::Int64:
      return Put(at, static_cast<std::uint64_t>(kIntegers[i]), 8);
    case UnitOperand::Extended: {
      const x87_f80& x = kValues[n % kValues.size()];
      Put(at, x.significand, 8);
      return Put(at + 8, x.sign_exponent, 2);
    }
    case UnitOperand::Bcd: {
      // 0, 1, 25 and the largest, 18 nines; each sign.
      static constexpr std::uint8_t kLow[] = {0x00, 0x01, 0x25, 0x99};
      for (int b = 0; b < 9; ++b) at[b] = b == 0 || n % 4 == 3 ? kLow[n % 4] : 0;
      at[9] = n % 2 != 0 ? 0x80 : 0;
      return;
    }
    case UnitOperand::Control:
      return Put(at, kWords[n % 4], 2);
    case UnitOperand::Environment:
    case UnitOperand::State: {
      // The state of 1.5 alone on the stack, round up, invalid raised; the
      // other registers zero (fninit leaves them as they were).
      x87_state s{};
      x87_init(&s);
      s.control = 0x0B7F;
      s.status = 0x3801;
      s.tag = 0x3FFF;
      s.registers[7] = kValues[4];
      std::uint8_t image[108];
      x87_state_to_fsave(&s, image);
      for (std::size_t b = 0; b < (operand == UnitOperand::State ? 108U : 28U); ++b)
        at[b] = image[b];
      return;
    }
    case UnitOperand::None:
    case UnitOperand::Output:
      return;
  }
}

// ST(0) = the `value`th edge value (kValues.size(): empty), ST(1) = 1.5,
// the rest empty; or, `full`, every register holding a value. `codes`: the
// condition codes the state starts with, to show which an instruction
// leaves and which it clears.
x87_state EdgeState(std::uint16_t control, std::size_t value, bool full, std::uint16_t codes) {
  x87_state s;
  x87_init(&s);
  s.control = control;
  s.status = static_cast<std::uint16_t>(6 << 11 | codes);
  for (int r = 0; r < 8; ++r) s.registers[r] = kValues[static_cast<std::size_t>(r) * 2];
  s.tag = full ? 0x0000 : 0x0FFF;  // physical 6 and 7 in use
  if (value < kValues.size()) {
    s.registers[6] = kValues[value];
  } else {
    s.tag = static_cast<std::uint16_t>(s.tag | 3U << 12);  // ST(0) empty
  }
  s.registers[7] = kValues[4];
  // The tags as the unit keeps them: valid, zero or special by class.
  std::uint8_t image[108];
  x87_state_to_fsave(&s, image);
  x87_state_from_fsave(&s, image);
  return s;
}

}  // namespace

void SystematicStateCases(const std::function<void(const StateCase&)>& use) {
  std::size_t n = 0;
  for (const UnitForm& form : UnitForms())
    for (const std::uint16_t control : kControls)
      // Each value, an empty ST(0), a full stack, and 2.5 over 1.5 with
      // every condition code set (no other state sets them).
      for (std::size_t value = 0; value <= kValues.size() + 2; ++value, ++n) {
        StateCase c;
        c.opcode = form.opcode;
        const bool full = value == kValues.size() + 1, coded = value == kValues.size() + 2;
        const std::size_t topValue = full ? 4 : coded ? 6 : value;
        c.before.state = EdgeState(control, topValue, full, coded ? kConditionCodes : 0);
        std::uint8_t memory[108] = {};
        EdgeOperand(form.operand, n, memory);
        c.before.memory.assign(memory, memory + OperandBytes(form.opcode));
        c.before.eflags = kEflags[n % kEflags.size()];
        c.after = c.before;
        use(c);
      }
}

}  // namespace conformance
