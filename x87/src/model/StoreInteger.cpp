#include <cassert>

#include "model/Arithmetic.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {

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
          integer.inexact ? X87Flags(X87Flag::Precision) : X87Flags(), integer.up};
}

// A normal, the common case, for a store of `bits` bits. Everything from
// 2^63 up is out of range but -2^63, which is rounded as it stands; the
// choice between a value and the integer indefinite is a selection, not a
// branch, as out-of-range values are common.
template <int bits>
[[gnu::always_inline]] inline StoreResult StoreFixed(Extended80 x, RoundingControl rounding) {
  if (!IsNormal(x)) return StoreAnyClass(x, bits, rounding);
  constexpr std::uint64_t signBit = 1ULL << (bits - 1);
  constexpr std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const bool negative = x.Negative();
  const RoundedInteger integer = RoundToInteger(x.significand, exponent, negative, rounding);
  // All ones for a negative value, and for a value that fits: the sign
  // applied and the result chosen by masks, which the compiler keeps free
  // of branches.
  const std::uint64_t minus = 0 - static_cast<std::uint64_t>(negative);
  const bool fits = (exponent <= 63) & (integer.magnitude <= signBit - 1 - minus);
  const std::uint64_t keep = 0 - static_cast<std::uint64_t>(fits);
  const std::uint64_t stored = ((integer.magnitude ^ minus) - minus) & mask;
  return {(stored & keep) | (signBit & ~keep),
          FlagIf(fits & integer.inexact, X87Flag::Precision) | FlagIf(!fits, X87Flag::Invalid),
          static_cast<bool>(fits & integer.up)};
}

}  // namespace

StoreResult StoreInteger(Extended80 x, int bits, bool truncate, ControlWord word) {
  const RoundingControl rounding = truncate ? RoundingControl::TowardZero : word.Rounding();
  switch (bits) {
    case 16:
      return StoreFixed<16>(x, rounding);
    case 32:
      return StoreFixed<32>(x, rounding);
    default:
      assert(bits == 64 && "integer stores are 16, 32 or 64 bits");
      return StoreFixed<64>(x, rounding);
  }
}

Int64Result StoreInt64(Extended80 x, ControlWord word) {
  const StoreResult stored = StoreFixed<64>(x, word.Rounding());
  return {static_cast<std::int64_t>(stored.bits), stored.flags, stored.roundedUp};
}

}  // namespace x87::model
