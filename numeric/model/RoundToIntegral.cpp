#include <bit>

#include "numeric/model/Arithmetic.h"
#include "numeric/model/Nan.h"
#include "numeric/model/Operand.h"
#include "numeric/model/Rounding.h"

namespace numeric::model {
namespace {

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
  if (integer.kept.IsZero()) return {Zero(ux.sign), flags};  // the sign of zero is kept
  // At most 2^63 after rounding up, so it fits 64 bits.
  const std::uint64_t magnitude = integer.kept.lo;
  const int leading = std::countl_zero(magnitude);
  const auto field = static_cast<std::uint16_t>((ux.sign ? Extended80::kSignBit : 0) |
                                                (Extended80::kBias + 63 - leading));
  return {Extended80::FromBits(field, magnitude << leading), flags};
}

}  // namespace

ExtendedResult RoundToIntegral(Extended80 x, ControlWord word) {
  // A normal, the common case; from 2^63 up every value is an integer.
  if (!IsNormal(x)) return RoundAnyClass(x, word);
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  if (exponent >= 63) return {x, {}};
  const RoundedInteger integer =
      RoundToInteger(x.significand, exponent, x.Negative(), word.Rounding());
  if (integer.magnitude == 0) return {Zero(x.Negative()), X87Flag::Precision};
  const int leading = std::countl_zero(integer.magnitude);
  const auto field = static_cast<std::uint16_t>((x.signExponent & Extended80::kSignBit) |
                                                (Extended80::kBias + 63 - leading));
  return {Extended80::FromBits(field, integer.magnitude << leading),
          integer.inexact ? X87Flags(X87Flag::Precision) : X87Flags()};
}

}  // namespace numeric::model
