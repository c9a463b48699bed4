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
  // The transcendentals' profile (which results they may miss by how much)
  // joins the set with them.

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
};

}  // namespace x87
