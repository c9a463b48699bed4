#include "model/StoreInteger.h"

#include <cassert>

namespace x87::model {

// Out of range, a NaN, an infinity or an unsupported encoding: invalid, the
// integer indefinite (only the sign bit set), and no precision flag. A
// denormal operand raises no denormal flag: the integer stores signal only
// invalid and precision, as the hardware's do, since they round their
// operand without normalising it.
namespace {

// Every class but the normals, chosen by masks: in a mix of classes each
// branch would be a coin toss. Zeros store 0; denormals and
// pseudo-denormals, far below 1, store 0 or, rounded away from zero, +1 or
// -1, inexact; the rest (infinities, NaNs, unsupported encodings) are
// invalid.
template <int bits>
[[gnu::always_inline]] inline StoreResult NotNormal(Extended80 x, RoundingControl rounding) {
  constexpr std::uint64_t signBit = 1ULL << (bits - 1);
  constexpr std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  // Of the encodings that are not normals, those with an exponent field are
  // infinities, NaNs and unsupported ones.
  const bool invalid = x.BiasedExponent() != 0;
  const bool tiny = !invalid & (x.significand != 0);
  const bool negative = x.Negative();
  const bool away = tiny & RoundsAway(rounding, negative);
  const std::uint64_t one = negative ? mask : 1;
  return {(Where(invalid) & signBit) | (Where(away) & one),
          FlagIf(invalid, X87Flag::Invalid) | FlagIf(tiny, X87Flag::Precision), away};
}
template <int bits>
[[gnu::noinline]] StoreResult StoreNotNormal(Extended80 x, RoundingControl rounding) {
  return NotNormal<bits>(x, rounding);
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
  return IsNormal(x) ? StoreWide(x, rounding) : StoreNotNormal<64>(x, rounding);
}

// Any operand but a normal from 1 up that fits, truncated to 16, 32 or 64
// bits, by its exponent alone: below 1 (denormals and zeros among them) it
// stores 0, inexact unless zero; from 2^(bits - 1) up it is out of range
// but for -2^(bits - 1) and what truncates to it, which stores the same bits
// as the integer indefinite; so do the unsupported encodings. Masks choose
// rather than branches: in a mix of classes each would be a coin toss.
template <int bits>
[[gnu::noinline]] StoreResult StoreTruncatedOutOfRange(Extended80 x) {
  constexpr std::uint64_t signBit = 1ULL << (bits - 1);
  const unsigned field = x.BiasedExponent();
  const std::uint64_t significand = x.significand;
  const bool unsupported = (field != 0) & ((significand >> 63) == 0);
  const bool belowOne = field < static_cast<unsigned>(Extended80::kBias);
  const bool lowest = (field == Extended80::kBias + bits - 1) & x.Negative() &
                      ((significand >> (64 - bits)) == signBit);
  const bool invalid = unsupported | (!belowOne & !lowest);
  const bool lowestInexact = lowest & ((significand << (bits - 1) << 1) != 0);
  return {Where(invalid | lowest) & signBit,
          FlagIf(invalid, X87Flag::Invalid) |
              FlagIf((!invalid & belowOne & ((field | significand) != 0)) | lowestInexact,
                     X87Flag::Precision),
          false};
}

}  // namespace

// Each store tests for its common case itself and calls the general one from
// here: called from inside an inlined fast path, it would cost the fast path
// a frame and a reassembly of its result.
StoreResult StoreInt16(Extended80 x, ControlWord word) {
  if (!IsNormal(x)) [[unlikely]]
    return StoreNotNormal<16>(x, word.Rounding());
  return StoreNarrow<16>(x, word.Rounding());
}
StoreResult StoreInt32(Extended80 x, ControlWord word) {
  if (!IsNormal(x)) [[unlikely]]
    return StoreNotNormal<32>(x, word.Rounding());
  return StoreNarrow<32>(x, word.Rounding());
}
StoreResult StoreTruncatedInt16(Extended80 x) {
  if (!TruncatesInRange<16>(x)) [[unlikely]]
    return StoreTruncatedOutOfRange<16>(x);
  return StoreTruncated<16>(x);
}
StoreResult StoreTruncatedInt32(Extended80 x) {
  if (!TruncatesInRange<32>(x)) [[unlikely]]
    return StoreTruncatedOutOfRange<32>(x);
  return StoreTruncated<32>(x);
}
StoreResult StoreTruncatedInt64(Extended80 x) {
  if (!TruncatesInRange<64>(x)) [[unlikely]]
    return StoreTruncatedOutOfRange<64>(x);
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
