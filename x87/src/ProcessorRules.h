#pragma once

// What the x87 does where its documentation leaves the result open: one
// value for each such choice, so that another processor's set can stand
// beside this one's. The model and the unit read the set they are given;
// the engines and x87_execute give kAmdZen3, a constant the compiler folds
// into the fast paths.
#include <cstdint>

namespace x87 {

// Of two NaNs the larger significand wins; with equal significands, this
// names which.
enum class NanTie : std::uint8_t { Positive, FirstOperand };

// When a result counts as tiny for underflow: its value rounded to the
// precision with the exponent unbounded below the smallest normal, or the
// exact value.
enum class Tininess : std::uint8_t { AfterRounding, BeforeRounding };

// How many quotient bits fprem and fprem1 take when the exponents differ by
// 64 or more (the reduction left incomplete).
enum class IncompleteQuotientBits : std::uint8_t {
  ThirtyTwoPlusDifferenceModThirtyTwo,
  SixtyThree
};

// What fbld makes of a nibble above 9, which packed BCD never holds.
enum class BcdNibble : std::uint8_t { OwnValue, Indefinite };

// fptan and fsincos with ST(0) empty and ST(7) full: the stack fault they
// take (an underflow clears C1, an overflow sets it and writes ST(1)).
enum class PushFault : std::uint8_t { UnderflowFirst, OverflowFirst };

// What f2xm1 (|x| > 1) and fyl2xp1 (x <= -1, y finite and not zero) give
// for a finite operand beyond their domain: the operand as it is, with PE;
// or the indefinite, invalid.
enum class BeyondDomain : std::uint8_t { Operand, Indefinite };

// The undocumented aliases of fstp ST(i), as bits of a set.
enum class StoreAlias : std::uint8_t { D9D8 = 1, DFD0 = 2, DFD8 = 4 };

struct ProcessorRules {
  NanTie nanTie;
  // The significand bits the reserved precision control 01 rounds to.
  int reservedPrecisionBits;
  IncompleteQuotientBits incompleteQuotientBits;
  // Whether an incomplete reduction reports its quotient's low bits in C0,
  // C3 and C1 (else all three clear).
  bool incompleteReportsQuotient;
  Tininess tininess;
  // The aliases that, with ST(0) empty, raise no stack fault, write nothing
  // and only pop (the others fault as fstp does).
  unsigned emptyTopOnlyPops;
  // fcmov with an empty operand, invalid masked: the indefinite into ST(0)
  // whether the condition holds or not (else only where it holds).
  bool emptyConditionalMoveWritesAlways;
  // A denormal float or double loaded while the denormal exception is
  // unmasked: loaded all the same, the exception pending (else nothing is
  // pushed).
  bool denormalLoadsWhenUnmasked;
  BcdNibble bcdNibble;
  // C1, undefined after these: cleared by ffree and ffreep; kept by fcomi,
  // fucomi and their popping forms (a stack fault clears it either way).
  bool freeClearsC1;
  bool compareToEflagsKeepsC1;
  // The pointers. A register form keeps FDS:FDP (else clears them);
  // loading the 14-byte protected-mode environment, which has no FOP,
  // clears FOP (else keeps it); fxsave writes FIP, FCS, FOP, FDP and FDS
  // only while an exception is pending (else always); fxrstor64 keeps this
  // many low bits of FIP and FDP, sign-extended as a canonical address.
  bool registerFormKeepsDataPointer;
  bool shortEnvironmentClearsOpcode;
  bool fxsavePointersOnlyWhenPending;
  int fxrstor64PointerBits;
  // The transcendentals where their documentation leaves them open.
  PushFault pushFault;
  // fptan and fsincos with ST(7) full and |x| >= 2^63: the stack overflow
  // (else C2 set and nothing else, as with room to push).
  bool pushFaultBeforeRange;
  // fptan whose result is a NaN (an operand's, or the indefinite): the NaN
  // pushed as well (else 1.0 pushed above it).
  bool tangentNanPushesNan;
  // fptan of |x| < 2^-34: the tangent rounded, a little more than x (x
  // itself but where the rounding goes away from zero, there the next
  // number in magnitude, C1 set; a power of two as it is); else x itself
  // in every rounding, C1 clear.
  // This processor agrees with neither in the directed roundings: its
  // result is x or the neighbour about half the time each, by a rule of
  // the significand alone that is not known, and its C1 says which; the
  // rounded tangent gets C1 right in every directed rounding, x itself
  // only rounding toward zero.
  bool tinyTangentRounded;
  BeyondDomain beyondDomain;
  // fyl2x and fyl2xp1 of finite operands: log2 x or log2(1 + x) rounded to
  // 68 bits first, then its product with y rounded (else the product
  // rounded once). This processor's results are the first's more often
  // (round to nearest, on 10^5 random operands: fyl2x 98.37 % against
  // 97.86 %, x near 1 97.99 against 97.47 %, y = 1 98.40 against 96.95 %,
  // fyl2xp1 97.25 against 96.85 %, 99.35 against 98.25 % below 2^-60;
  // every rounding gains alike), though not always: its evaluation is its
  // own.
  bool logRoundedFirst;
  // fpatan of finite operands: the ratio of the smaller magnitude to the
  // larger rounded to 68 bits first, then its arctangent in its quadrant
  // rounded (else atan2(y, x) rounded once), as this processor's results
  // show more often (round to nearest, 10^5 random operands: 98.58 %
  // against 98.24 %; every rounding alike), though not always.
  bool ratioRoundedFirst;
  // fyl2x of a zero x with a denormal y: the infinity with ZE and DE (else
  // ZE alone).
  bool logOfZeroRaisesDenormal;

  constexpr bool OnlyPops(StoreAlias alias) const {
    return (emptyTopOnlyPops & static_cast<unsigned>(alias)) != 0;
  }
};

// The processor the case tables were made on: an AMD EPYC of family 25,
// model 1 (Zen 3), each value found on it.
inline constexpr ProcessorRules kAmdZen3{
    .nanTie = NanTie::Positive,
    .reservedPrecisionBits = 64,
    .incompleteQuotientBits = IncompleteQuotientBits::ThirtyTwoPlusDifferenceModThirtyTwo,
    .incompleteReportsQuotient = false,
    .tininess = Tininess::AfterRounding,
    .emptyTopOnlyPops = static_cast<unsigned>(StoreAlias::D9D8),
    .emptyConditionalMoveWritesAlways = true,
    .denormalLoadsWhenUnmasked = true,
    .bcdNibble = BcdNibble::OwnValue,
    .freeClearsC1 = true,
    .compareToEflagsKeepsC1 = true,
    .registerFormKeepsDataPointer = true,
    .shortEnvironmentClearsOpcode = true,
    .fxsavePointersOnlyWhenPending = true,
    .fxrstor64PointerBits = 48,
    .pushFault = PushFault::UnderflowFirst,
    .pushFaultBeforeRange = true,
    .tangentNanPushesNan = true,
    .tinyTangentRounded = true,
    .beyondDomain = BeyondDomain::Operand,
    .logRoundedFirst = true,
    .ratioRoundedFirst = true,
    .logOfZeroRaisesDenormal = false,
};

}  // namespace x87
