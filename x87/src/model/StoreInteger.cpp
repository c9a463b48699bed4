#include "model/StoreInteger.h"

#include <algorithm>
#include <cassert>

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

// A normal stored to 64 bits, rounded. Everything from 2^63 up is out of
// range but -2^63, which is rounded as it stands.
[[gnu::always_inline]] inline StoreResult StoreWide(Extended80 x, RoundingControl rounding) {
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const bool negative = x.Negative();
  const RoundedInteger integer = RoundToInteger(x.significand, exponent, negative, rounding);
  // From 2^64 up the magnitude is the significand as it stands.
  const std::uint64_t magnitude = exponent <= 63 ? integer.magnitude : ~0ULL;
  return Signed<64>(magnitude, negative, integer.inexact, integer.up);
}

// Any operand stored to 64 bits, rounded.
[[gnu::always_inline]] inline StoreResult StoreRounded64(Extended80 x, RoundingControl rounding) {
  return IsNormal(x) ? StoreWide(x, rounding) : StoreAnyClass(x, 64, rounding);
}

// A normal stored to 16, 32 or 64 bits, truncated, any exponent: the bits
// below the integer dropped, nothing rounded up. Below 1 (a shift of 64)
// nothing is kept and everything lost; from 2^64 up the magnitude is out of
// range. Masks choose rather than branches.
template <int bits>
[[gnu::noinline]] StoreResult StoreTruncatedAnyExponent(Extended80 x) {
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const auto shift = static_cast<unsigned>(std::clamp(63 - exponent, 0, 64));
  const std::uint64_t below1 = 0 - static_cast<std::uint64_t>(shift >> 6);  // all ones at 64
  const std::uint64_t kept = (x.significand >> (shift & 63U)) & ~below1;
  const std::uint64_t lost = x.significand & (((1ULL << (shift & 63U)) - 1) | below1);
  const std::uint64_t huge = 0 - static_cast<std::uint64_t>(exponent > 63);
  return Signed<bits>(kept | huge, x.Negative(), lost != 0, false);
}

}  // namespace

// Each store tests for its common case itself and calls the general one from
// here: called from inside an inlined fast path, it would cost the fast path
// a frame and a reassembly of its result.
StoreResult StoreInt16(Extended80 x, ControlWord word) {
  if (!IsNormal(x)) [[unlikely]]
    return StoreAnyClass(x, 16, word.Rounding());
  return StoreNarrow<16>(x, word.Rounding());
}
StoreResult StoreInt32(Extended80 x, ControlWord word) {
  if (!IsNormal(x)) [[unlikely]]
    return StoreAnyClass(x, 32, word.Rounding());
  return StoreNarrow<32>(x, word.Rounding());
}
StoreResult StoreTruncatedInt16(Extended80 x) {
  if (!TruncatesInRange<16>(x)) [[unlikely]]
    return IsNormal(x) ? StoreTruncatedAnyExponent<16>(x)
                       : StoreAnyClass(x, 16, RoundingControl::TowardZero);
  return StoreTruncated<16>(x);
}
StoreResult StoreTruncatedInt32(Extended80 x) {
  if (!TruncatesInRange<32>(x)) [[unlikely]]
    return IsNormal(x) ? StoreTruncatedAnyExponent<32>(x)
                       : StoreAnyClass(x, 32, RoundingControl::TowardZero);
  return StoreTruncated<32>(x);
}
StoreResult StoreTruncatedInt64(Extended80 x) {
  if (!TruncatesInRange<64>(x)) [[unlikely]]
    return IsNormal(x) ? StoreTruncatedAnyExponent<64>(x)
                       : StoreAnyClass(x, 64, RoundingControl::TowardZero);
  return StoreTruncated<64>(x);
}

StoreResult StoreInteger(Extended80 x, int bits, bool truncate, ControlWord word) {
  switch (bits) {
    case 16:
      return truncate ? StoreTruncatedInt16(x) : StoreInt16(x, word);
    case 32:
      return truncate ? StoreTruncatedInt32(x) : StoreInt32(x, word);
    default:
      assert(bits == 64 && "integer stores are 16, 32 or 64 bits");
      return truncate ? StoreTruncatedInt64(x) : StoreRounded64(x, word.Rounding());
  }
}

Int64Result StoreInt64(Extended80 x, ControlWord word) {
  const StoreResult stored = StoreRounded64(x, word.Rounding());
  return {static_cast<std::int64_t>(stored.bits), stored.flags, stored.roundedUp};
}

}  // namespace x87::model
