#include <limits>

#include "numeric/model/Arithmetic.h"
#include "numeric/model/Operand.h"
#include "numeric/model/Rounding.h"

namespace numeric::model {

// Out of range, a NaN, an infinity or an unsupported encoding: invalid, the
// integer indefinite (only the sign bit set), and no precision flag. A
// denormal operand raises no denormal flag: the integer stores signal only
// invalid and precision, as the hardware's do, since they round their
// operand without normalising it.
namespace {

// Every class of operand. Kept out of line, so that the fast path below
// needs no frame of its own.
[[gnu::noinline]] StoreResult StoreAnyClass(Extended80 x, int bits, RoundingControl rounding) {
  const std::uint64_t signBit = 1ULL << (bits - 1);
  const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  const StoreResult invalid{signBit, X87Flag::Invalid};
  const Operand ux = Classify(x);
  if (ux.kind == OperandClass::Zero) return {0, {}};
  if (!ux.IsFinite()) return invalid;
  if (ux.exponent > 63) return invalid;
  const Shifted integer =
      ShiftAndRound(Uint128{0, ux.significand}, false, 63 - ux.exponent, ux.sign, rounding);
  const Uint128 limit{0, ux.sign ? signBit : signBit - 1};
  if (limit < integer.kept) return invalid;
  const std::uint64_t magnitude = integer.kept.lo;
  return {(ux.sign ? 0U - magnitude : magnitude) & mask,
          integer.inexact ? X87Flags(X87Flag::Precision) : X87Flags()};
}

}  // namespace

StoreResult StoreInteger(Extended80 x, int bits, bool truncate, ControlWord word) {
  const RoundingControl rounding = truncate ? RoundingControl::TowardZero : word.Rounding();
  // A normal, the common case.
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  if (!IsNormal(x)) return StoreAnyClass(x, bits, rounding);
  const std::uint64_t signBit = 1ULL << (bits - 1);
  // From 2^63 up only -2^63 fits, and only 64 bits.
  if (exponent >= 63) {
    const bool fits = bits == 64 && x.Negative() && exponent == 63 &&
                      x.significand == Extended80::kIntegerBit;
    return fits ? StoreResult{signBit, {}} : StoreResult{signBit, X87Flag::Invalid};
  }
  const RoundedInteger integer = RoundToInteger(x.significand, exponent, x.Negative(), rounding);
  if (integer.magnitude > (x.Negative() ? signBit : signBit - 1))
    return {signBit, X87Flag::Invalid};
  const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  return {(x.Negative() ? 0U - integer.magnitude : integer.magnitude) & mask,
          integer.inexact ? X87Flags(X87Flag::Precision) : X87Flags()};
}

Int64Result StoreInt64(Extended80 x, ControlWord word) {
  const StoreResult stored = StoreInteger(x, 64, false, word);
  return {static_cast<std::int64_t>(stored.bits), stored.flags};
}

}  // namespace numeric::model
