#pragma once

#include <optional>

#include "model/Operand.h"
#include "model/Rounding.h"
#include "ProcessorRules.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

constexpr Extended80 Quieted(Extended80 nan) {
  return Extended80::FromBits(nan.signExponent, nan.significand | Extended80::kQuietBit);
}

// What an encoding is, read from its bits without a branch: each a mask,
// all ones where it holds (whole words, so that the compiler keeps each in
// a register of its own). For operations whose operands come in a mix of
// classes, where each branch on a class would be a coin toss.
struct Traits {
  std::uint64_t unsupported;  // an unnormal, a pseudo-infinity or a pseudo-NaN
  std::uint64_t nan;
  std::uint64_t signalling;
  std::uint64_t infinite;
  std::uint64_t zero;
  std::uint64_t denormal;  // a pseudo-denormal among them
};
constexpr Traits TraitsOf(Extended80 x) {
  const unsigned field = x.signExponent & Extended80::kMaxExponentField;
  const std::uint64_t top = Where((x.significand >> 63) != 0);
  const std::uint64_t low = Where(field == 0), empty = Where(x.significand == 0);
  const std::uint64_t maximal = Where(field == Extended80::kMaxExponentField) & top;
  const std::uint64_t fraction = Where((x.significand << 1) != 0);
  const std::uint64_t nan = maximal & fraction;
  const std::uint64_t signalling = nan & Where((x.significand & Extended80::kQuietBit) == 0);
  return {~low & ~top, nan, signalling, maximal & ~fraction, low & empty, low & ~empty};
}

// x where `mask` is all ones, else y.
constexpr Extended80 Choose(std::uint64_t mask, Extended80 x, Extended80 y) {
  return Extended80::FromBits(
      static_cast<std::uint16_t>((x.signExponent & mask) | (y.signExponent & ~mask)),
      (x.significand & mask) | (y.significand & ~mask));
}

// What an arithmetic operation gives when an operand is unsupported (the
// indefinite, invalid) or a NaN (invalid only for a signalling one), by
// masks: `applies` all ones where an operand is either, `value` then the
// result, `invalid` all ones where it raises the invalid flag.
struct Rejection {
  std::uint64_t applies;
  Extended80 value;
  std::uint64_t invalid;
};
constexpr Rejection Rejected(Extended80 a, const Traits& ta, Extended80 b, const Traits& tb,
                             const ProcessorRules& rules = kAmdZen3) {
  const std::uint64_t unsupported = ta.unsupported | tb.unsupported;
  // Of two NaNs the larger significand wins (a quiet one's is the larger),
  // then as the rules break the tie; a number's key of zero loses to any NaN.
  const std::uint64_t keyA = a.significand & ta.nan, keyB = b.significand & tb.nan;
  const bool tieToA = rules.nanTie == NanTie::FirstOperand || !a.Negative();
  const std::uint64_t pickA = Where((keyA > keyB) | ((keyA == keyB) & tieToA));
  return {unsupported | ta.nan | tb.nan,
          Choose(unsupported, kIndefinite, Quieted(Choose(pickA, a, b))),
          unsupported | ta.signalling | tb.signalling};
}
// The same for an operation of one operand.
constexpr Rejection Rejected(Extended80 x, const Traits& tx) {
  return {tx.unsupported | tx.nan, Choose(tx.unsupported, kIndefinite, Quieted(x)),
          tx.unsupported | tx.signalling};
}

// What add, subtract, multiply and divide give when an operand is not
// finite: the rejection where it applies, else the indefinite where the
// operation is `invalid`, else `otherwise`; a denormal beside an infinity
// raises the denormal flag.
constexpr ExtendedResult NotFiniteResult(const Rejection& rejection, const Traits& ta,
                                         const Traits& tb, std::uint64_t invalid,
                                         Extended80 otherwise) {
  const std::uint64_t refused = invalid & ~rejection.applies;
  return {Choose(rejection.applies, rejection.value, Choose(refused, kIndefinite, otherwise)),
          FlagIf((rejection.invalid | refused) != 0, X87Flag::Invalid) |
              FlagIf((~rejection.applies & (ta.denormal | tb.denormal)) != 0, X87Flag::Denormal)};
}

// Rejected for the general paths, which have classified their operands:
// nothing when both are numbers.
ExtendedResult RejectedOrNaNResult(Extended80 a, Extended80 b);
inline std::optional<ExtendedResult> RejectedOrNaN(Extended80 a, const Operand& ua, Extended80 b,
                                                   const Operand& ub) {
  const auto number = [](const Operand& u) {
    return u.kind != OperandClass::Unsupported && !u.IsNaN();
  };
  if (number(ua) && number(ub)) return std::nullopt;
  return RejectedOrNaNResult(a, b);
}
std::optional<ExtendedResult> RejectedOrNaN(Extended80 x, const Operand& ux);

}  // namespace x87::model
