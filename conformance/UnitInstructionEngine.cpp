/*
 * Carries out each value operation by running one x87 instruction on a freshly built state and
 * decoding what it leaves. A public operation picks an opcode and the helper for its kind of
 * result, or calls Run itself; Run places the operands, calls the unit and collects memory and
 * flags. No registers or status bits pass from one call to the next, and the control word comes
 * with each call. The series record does persist: while it accumulates, flags are gathered there
 * instead of being returned, and must be read before the outermost CloseSeries.
 */
#include "conformance/UnitInstructionEngine.h"

namespace conformance {
namespace {

using x87::ControlWord;
using x87::Extended80;
using x87::X87Flags;

// The instructions, as the unit takes them: the first byte's low three bits
// and the ModR/M byte, a memory form's addressing r/m 110.
enum Opcode : std::uint16_t {
  kFadd = 0x0C1,  // fadd st(0), st(1)
  kFmul = 0x0C9,
  kFcom = 0x0D1,  // fcom st(1)
  kFsub = 0x0E1,  // st(0) = st(0) - st(1)
  kFdiv = 0x0F1,
  kFldM32 = 0x106,
  kFstpM32 = 0x11E,
  kFchs = 0x1E0,
  kFabs = 0x1E1,
  kFxam = 0x1E5,
  kF2xm1 = 0x1F0,
  kFyl2x = 0x1F1,
  kFptan = 0x1F2,
  kFpatan = 0x1F3,
  kFxtract = 0x1F4,
  kFprem1 = 0x1F5,
  kFprem = 0x1F8,
  kFyl2xp1 = 0x1F9,
  kFsincos = 0x1FB,
  kFsqrt = 0x1FA,
  kFrndint = 0x1FC,
  kFscale = 0x1FD,
  kFsin = 0x1FE,
  kFcos = 0x1FF,
  kFildM32 = 0x306,
  kFisttpM32 = 0x30E,
  kFistpM32 = 0x31E,
  kFldM64 = 0x506,
  kFisttpM64 = 0x50E,
  kFstpM64 = 0x51E,
  kFucom = 0x5E1,  // fucom st(1)
  kFildM16 = 0x706,
  kFisttpM16 = 0x70E,
  kFistpM16 = 0x71E,
  // The 64-bit integer forms use other reg fields than the narrower ones: first byte DF gives 7,
  // and /5 with r/m 110 gives 0x2E, hence 0x72E; the store is /7, hence 0x73E.
  kFildM64 = 0x72E,
  kFistpM64 = 0x73E,
};

// Bit positions in the status word. TOP fills bits 11 to 13, which is why C3 stands apart from the
// others.
constexpr int kC0 = 8, kC1 = 9, kC2 = 10, kC3 = 14;

// The significand goes first here, whereas FromBits in Top takes the sign and exponent first.
x87_f80 Register(Extended80 x) { return {x.significand, x.signExponent}; }

}  // namespace

// Registers are indexed physically, so ST(below) is found from TOP as the instruction left it. The
// mask drops C3 and the busy bit, which the shift brings down above TOP, and wraps past R7. With
// TOP 6, Top(1) is R7; with TOP 7 it would be R0.
Extended80 UnitInstructionEngine::After::Top(int below) const {
  const x87_f80& r = state.registers[((state.status >> 11) + below) & 7];
  return Extended80::FromBits(r.sign_exponent, r.significand);
}

// The operands at the top of a stack otherwise empty: a binary operation's
// in R6 and R7, a unary one's in R7, and a load pushes into R7.
UnitInstructionEngine::After UnitInstructionEngine::Run(std::uint16_t opcode, ControlWord word,
                                                        int operands, Extended80 a, Extended80 b,
                                                        std::uint64_t memory) const {
  After after{};
  x87_state& s = after.state;
  const unsigned top = (8U - static_cast<unsigned>(operands)) & 7U;
  // The exception masks sit at the same bits as the status flags, so this masks them all and the
  // unit delivers default results.
  s.control = static_cast<std::uint16_t>(word.Bits() | X87Flags::kAll);
  // Flags and condition codes start clear, so what is set afterwards comes from this instruction
  // alone.
  s.status = static_cast<std::uint16_t>(top << 11);
  // Two bits for each register, R7 highest, 11 meaning empty: 0x0FFF leaves R6 and R7 occupied,
  // 0x3FFF R7 alone. An operand tagged empty would cause a stack underflow, and a load finding R7
  // occupied an overflow.
  s.tag = operands == 2 ? 0x0FFF : operands == 1 ? 0x3FFF : 0xFFFF;
  s.registers[top] = Register(a);
  if (operands == 2) s.registers[7] = Register(b);
  // The tags as frstor takes them from the registers.
  std::uint8_t image[108];
  x87_state_to_fsave(&s, image);
  x87_state_from_fsave(&s, image);
  std::uint8_t bytes[16] = {};
  // Least significant byte first, as x87 memory operands lie, whatever the host's order. The read
  // after the call matches it, and bytes that a narrow store does not write read back as 0.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(memory >> (8 * i));
  std::uint32_t eflags = 0;
  unit_(&s, opcode, bytes, &eflags);
  for (int i = 0; i < 8; ++i) after.memory |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  const X87Flags raised = X87Flags::FromBits(s.status);
  // Within an accumulating series the flags are joined to the running set and after.flags stays
  // empty, so the helpers pass on no flags of their own.
  if (series_.accumulates)
    series_.accumulated = series_.accumulated | raised;
  else
    after.flags = raised;
  return after;
}

// Only the outermost open chooses the mode and clears the set; a nested one just deepens the
// count, and its argument is ignored. Each open needs its matching close.
void UnitInstructionEngine::OpenSeries(x87::SeriesFlags flags) const {
  if (series_.depth++ != 0) return;
  series_.accumulates = flags == x87::SeriesFlags::Accumulated;
  series_.accumulated = {};
}

// Closing a nested series leaves the mode alone. Once the outermost closes, AccumulatedFlags gives
// an empty set.
void UnitInstructionEngine::CloseSeries() const {
  if (--series_.depth == 0) series_.accumulates = false;
}

X87Flags UnitInstructionEngine::AccumulatedFlags() const {
  return series_.accumulates ? series_.accumulated : X87Flags();
}

// C1 only where flags are reported, as the hardware engine gives it.
x87::ExtendedResult UnitInstructionEngine::Arithmetic(std::uint16_t opcode, ControlWord word,
                                                      int operands, Extended80 a,
                                                      Extended80 b) const {
  // Reading ST(0) by the new TOP serves popping instructions too: fyl2x writes its result to R7
  // and pops, moving TOP from 6 to 7, while fadd leaves both TOP and result at R6.
  const After after = Run(opcode, word, operands, a, b);
  return {after.Top(), after.flags, !series_.accumulates && after.C(kC1)};
}

x87::ExtendedResult UnitInstructionEngine::Load(std::uint16_t opcode, ControlWord word,
                                                std::uint64_t bits) const {
  const After after = Run(opcode, word, 0, {}, {}, bits);
  return {after.Top(), after.flags};
}

// The store pops, and leaves the value's bits in memory.
x87::StoreResult UnitInstructionEngine::Store(std::uint16_t opcode, ControlWord word,
                                              Extended80 x) const {
  const After after = Run(opcode, word, 1, x);
  return {after.memory, after.flags, !series_.accumulates && after.C(kC1)};
}

// Unordered with C3, C2 and C0 all set; else equal with C3, less with C0.
x87::ComparisonResult UnitInstructionEngine::Comparing(std::uint16_t opcode, ControlWord word,
                                                       Extended80 a, Extended80 b) const {
  // C2 has to be tested first, because an unordered outcome sets C3 and C0 as well and would
  // otherwise pass for Equal. Comparing 1 with 2 sets C0 alone, giving Less.
  const After after = Run(opcode, word, 2, a, b);
  using enum x87::Comparison;
  const x87::Comparison outcome = after.C(kC2)   ? Unordered
                                  : after.C(kC3) ? Equal
                                  : after.C(kC0) ? Less
                                                 : Greater;
  return {outcome, after.flags};
}

// The quotient's low bits in C0 C3 C1, an incomplete reduction in C2; the
// state's status word starts clear, so an operand rejected leaves them 0.
x87::RemainderResult UnitInstructionEngine::Remainder(std::uint16_t opcode, ControlWord word,
                                                      Extended80 a, Extended80 b) const {
  const After after = Run(opcode, word, 2, a, b);
  // C1 is read even in an accumulating series, since here it is the quotient's lowest bit and not
  // a rounding direction. When C2 is set, ST(0) holds only a partial remainder, and the quotient
  // bits are not final.
  const unsigned quotient =
      (after.C(kC0) ? 4U : 0U) | (after.C(kC3) ? 2U : 0U) | (after.C(kC1) ? 1U : 0U);
  return {after.Top(), quotient, after.C(kC2), after.flags};
}

x87::ExtendedResult UnitInstructionEngine::LoadInt32(std::int32_t n, ControlWord word) const {
  // Going through uint32_t keeps the upper half zero: -1 becomes 0xFFFFFFFF in bytes 0 to 3, where
  // converting straight to 64 bits would fill bytes 4 to 7 too.
  return Load(kFildM32, word, static_cast<std::uint32_t>(n));
}
x87::ExtendedResult UnitInstructionEngine::LoadDouble(std::uint64_t bits, ControlWord word) const {
  return Load(kFldM64, word, bits);
}
x87::ExtendedResult UnitInstructionEngine::LoadFloat(std::uint32_t bits, ControlWord word) const {
  return Load(kFldM32, word, bits);
}
x87::ExtendedResult UnitInstructionEngine::LoadInt16(std::int16_t n, ControlWord word) const {
  return Load(kFildM16, word, static_cast<std::uint16_t>(n));
}
x87::ExtendedResult UnitInstructionEngine::LoadInt64(std::int64_t n, ControlWord word) const {
  return Load(kFildM64, word, static_cast<std::uint64_t>(n));
}
x87::ExtendedResult UnitInstructionEngine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  return Arithmetic(kFadd, word, 2, a, b);
}
x87::ExtendedResult UnitInstructionEngine::Subtract(Extended80 a, Extended80 b,
                                                    ControlWord word) const {
  return Arithmetic(kFsub, word, 2, a, b);
}
x87::ExtendedResult UnitInstructionEngine::Multiply(Extended80 a, Extended80 b,
                                                    ControlWord word) const {
  return Arithmetic(kFmul, word, 2, a, b);
}
x87::ExtendedResult UnitInstructionEngine::Divide(Extended80 a, Extended80 b,
                                                  ControlWord word) const {
  return Arithmetic(kFdiv, word, 2, a, b);
}
x87::ExtendedResult UnitInstructionEngine::Scale(Extended80 a, Extended80 b,
                                                 ControlWord word) const {
  // fscale truncates b to a whole number first: a = 3 and b = 2.7 give 3 * 2^2 = 12.
  return Arithmetic(kFscale, word, 2, a, b);
}
x87::ExtendedResult UnitInstructionEngine::RoundToIntegral(Extended80 x, ControlWord word) const {
  return Arithmetic(kFrndint, word, 1, x);
}
x87::ExtendedResult UnitInstructionEngine::SquareRoot(Extended80 x, ControlWord word) const {
  return Arithmetic(kFsqrt, word, 1, x);
}
x87::ExtendedResult UnitInstructionEngine::Absolute(Extended80 x, ControlWord word) const {
  return Arithmetic(kFabs, word, 1, x);
}
x87::ExtendedResult UnitInstructionEngine::ChangeSign(Extended80 x, ControlWord word) const {
  return Arithmetic(kFchs, word, 1, x);
}
x87::ComparisonResult UnitInstructionEngine::Compare(Extended80 a, Extended80 b,
                                                     ControlWord word) const {
  return Comparing(kFcom, word, a, b);
}
x87::ComparisonResult UnitInstructionEngine::UnorderedCompare(Extended80 a, Extended80 b,
                                                              ControlWord word) const {
  // Unlike fcom, fucom raises no invalid flag for a quiet NaN.
  return Comparing(kFucom, word, a, b);
}
x87::RemainderResult UnitInstructionEngine::PartialRemainder(Extended80 a, Extended80 b,
                                                             ControlWord word) const {
  return Remainder(kFprem, word, a, b);
}
x87::RemainderResult UnitInstructionEngine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                                 ControlWord word) const {
  // fprem1 rounds the quotient to nearest where fprem truncates it. For 5 and 3, fprem gives
  // remainder 2 with quotient 1, fprem1 gives -1 with quotient 2.
  return Remainder(kFprem1, word, a, b);
}
x87::Int64Result UnitInstructionEngine::StoreInt64(Extended80 x, ControlWord word) const {
  const x87::StoreResult stored = Store(kFistpM64, word, x);
  // All 64 bits are taken as signed. A value out of range, masked, stores 0x8000000000000000,
  // which becomes the least int64_t, with the invalid flag raised.
  return {static_cast<std::int64_t>(stored.bits), stored.flags, stored.roundedUp};
}
x87::StoreResult UnitInstructionEngine::StoreFloat(Extended80 x, ControlWord word) const {
  return Store(kFstpM32, word, x);
}
x87::StoreResult UnitInstructionEngine::StoreDouble(Extended80 x, ControlWord word) const {
  return Store(kFstpM64, word, x);
}
x87::StoreResult UnitInstructionEngine::StoreInt16(Extended80 x, ControlWord word) const {
  // The bits come back zero-extended: -2 is 0xFFFE, to be read as 16-bit signed by the caller.
  return Store(kFistpM16, word, x);
}
x87::StoreResult UnitInstructionEngine::StoreInt32(Extended80 x, ControlWord word) const {
  return Store(kFistpM32, word, x);
}
x87::StoreResult UnitInstructionEngine::StoreTruncatedInt16(Extended80 x, ControlWord word) const {
  // fisttp truncates whatever rounding the control word asks for.
  return Store(kFisttpM16, word, x);
}
x87::StoreResult UnitInstructionEngine::StoreTruncatedInt32(Extended80 x, ControlWord word) const {
  return Store(kFisttpM32, word, x);
}
x87::StoreResult UnitInstructionEngine::StoreTruncatedInt64(Extended80 x, ControlWord word) const {
  return Store(kFisttpM64, word, x);
}

// fxtract pushes: the significand in ST(0), the exponent below it.
x87::ExtractResult UnitInstructionEngine::Extract(Extended80 x, ControlWord word) const {
  const After after = Run(kFxtract, word, 1, x);
  // The exponent is returned first. For 12 it is 3, left in R7, and the significand 1.5 is in R6.
  return {after.Top(1), after.Top(), after.flags};
}

// Out of range (C2) the operand stays in ST(0) and nothing is pushed.
x87::ReducedResult UnitInstructionEngine::Reduced(std::uint16_t opcode, ControlWord word,
                                                  Extended80 x, bool pushes) const {
  const After after = Run(opcode, word, 1, x);
  const bool outOfRange = after.C(kC2);
  // fptan leaves the tangent in R7 and pushes 1 into R6, so the result is at Top(1). Out of range
  // TOP is still 7 and Top(1) would be the empty R0.
  const x87::ExtendedResult value(after.Top(pushes && !outOfRange ? 1 : 0), after.flags,
                                  !series_.accumulates && after.C(kC1));
  return {value, outOfRange};
}

x87::ReducedResult UnitInstructionEngine::Sine(Extended80 x, ControlWord word) const {
  return Reduced(kFsin, word, x, false);
}
x87::ReducedResult UnitInstructionEngine::Cosine(Extended80 x, ControlWord word) const {
  return Reduced(kFcos, word, x, false);
}
x87::ReducedResult UnitInstructionEngine::Tangent(Extended80 x, ControlWord word) const {
  return Reduced(kFptan, word, x, true);
}
// The sine in ST(1), the cosine pushed over it.
x87::ReducedPairResult UnitInstructionEngine::SineCosine(Extended80 x, ControlWord word) const {
  const After after = Run(kFsincos, word, 1, x);
  const bool outOfRange = after.C(kC2);
  // Out of range both values are the unchanged operand, as there is no second register to read.
  return {after.Top(outOfRange ? 0 : 1), after.Top(), after.flags,
          !series_.accumulates && after.C(kC1), outOfRange};
}
// y in ST(1), x in ST(0); the result is left where y was.
x87::ExtendedResult UnitInstructionEngine::Arctangent(Extended80 y, Extended80 x,
                                                      ControlWord word) const {
  return Arithmetic(kFpatan, word, 2, x, y);
}
x87::ExtendedResult UnitInstructionEngine::TwoToXMinusOne(Extended80 x, ControlWord word) const {
  return Arithmetic(kF2xm1, word, 1, x);
}
x87::ExtendedResult UnitInstructionEngine::YLog2X(Extended80 y, Extended80 x,
                                                  ControlWord word) const {
  return Arithmetic(kFyl2x, word, 2, x, y);
}
x87::ExtendedResult UnitInstructionEngine::YLog2XPlus1(Extended80 y, Extended80 x,
                                                       ControlWord word) const {
  return Arithmetic(kFyl2xp1, word, 2, x, y);
}

// The class in C3 C2 C0 (101, empty, cannot follow a load), the sign in C1.
x87::ExamineResult UnitInstructionEngine::Examine(Extended80 x, ControlWord word) const {
  const After after = Run(kFxam, word, 1, x);
  using enum x87::ValueClass;
  // Indexed by C3 C2 C0 as a binary number. Entry 5 only fills the place of the empty class.
  static constexpr x87::ValueClass kClasses[] = {Unsupported, NaN,         Normal,   Infinity,
                                                 Zero,        Unsupported, Denormal, Unsupported};
  // For 1.0 only C2 is set, giving 2, Normal; a denormal sets C3 and C2, giving 6.
  const unsigned code =
      (after.C(kC3) ? 4U : 0U) | (after.C(kC2) ? 2U : 0U) | (after.C(kC0) ? 1U : 0U);
  // The sign is part of the answer, so C1 is returned even while a series accumulates.
  return {kClasses[code], after.C(kC1), after.flags};
}

}  // namespace conformance
