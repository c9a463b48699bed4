#include <bit>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// NaNs, infinities and unsupported encodings, told apart by masks: an
// infinity stays as it is.
[[gnu::noinline]] ExtendedResult RoundNotFinite(Extended80 x) {
  const Rejection rejection = Rejected(x, TraitsOf(x));
  return {Choose(rejection.applies, rejection.value, x),
          FlagIf(rejection.invalid != 0, X87Flag::Invalid)};
}

// Every class of operand. Kept out of line, so that the fast path below
// needs no frame of its own.
[[gnu::noinline]] ExtendedResult RoundAnyClass(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Infinity || ux.kind == OperandClass::Zero) return {x, {}};
  X87Flags flags;
  if (ux.kind == OperandClass::Denormal) flags = X87Flag::Denormal;
  // From 2^63 up every value is an integer already.
  if (ux.exponent >= 63) return {x, flags};
  const Shifted integer =
      ShiftAndRound(Uint128{0, ux.significand}, false, 63 - ux.exponent, ux.sign, word.Rounding());
  if (integer.inexact) flags = flags | X87Flag::Precision;
  if (integer.kept.IsZero()) return {Zero(ux.sign), flags, false};  // the sign of zero is kept
  // At most 2^63 after rounding up, so it fits 64 bits.
  const std::uint64_t magnitude = integer.kept.lo;
  const int leading = std::countl_zero(magnitude);
  const auto field = static_cast<std::uint16_t>((ux.sign ? Extended80::kSignBit : 0) |
                                                (Extended80::kBias + 63 - leading));
  return {Extended80::FromBits(field, magnitude << leading), flags, integer.up};
}

}  // namespace

ExtendedResult RoundToIntegral(Extended80 x, ControlWord word) {
  // A normal, the common case. From 2^63 up every value is an integer, and
  // a rounding to zero keeps the sign: both common, so both are selected
  // rather than branched on.
  if (NotFinite(x)) [[unlikely]]
    return RoundNotFinite(x);
  if (!IsNormal(x)) [[unlikely]]
    return RoundAnyClass(x, word);
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const RoundedInteger integer =
      RoundToInteger(x.significand, exponent, x.Negative(), word.Rounding());
  // At most 2^63 after rounding up, so it fits 64 bits; a zero keeps only
  // the sign. Masks select, as for the value from 2^63 up.
  const std::uint64_t magnitude = integer.magnitude;
  const int leading = std::countl_zero(magnitude | 1U);
  const auto nonzero = static_cast<unsigned>(Where(magnitude != 0));
  const unsigned field = (x.signExponent & Extended80::kSignBit) |
                         (static_cast<unsigned>(Extended80::kBias + 63 - leading) & nonzero);
  const std::uint64_t large = Where(exponent >= 63);
  const std::uint64_t significand = magnitude << leading;
  return {
      Extended80::FromBits(static_cast<std::uint16_t>(field ^ ((field ^ x.signExponent) & large)),
                           significand ^ ((significand ^ x.significand) & large)),
      FlagIf(integer.inexact, X87Flag::Precision), integer.up};
}

}  // namespace x87::model
