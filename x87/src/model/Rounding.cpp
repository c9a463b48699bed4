#include "model/Rounding.h"

#include "model/Operand.h"

namespace x87::model {

Shifted ShiftAndRound(Uint128 magnitude, bool sticky, int shift, bool negative,
                      RoundingControl rounding) {
  if (shift <= 0) return {magnitude, sticky, false};
  const Uint128 kept = magnitude.ShiftRight(shift);
  const bool roundBit = shift <= 128 && magnitude.Bit(shift - 1);
  const bool below = sticky || !(magnitude & Uint128::LowMask(shift - 1)).IsZero();
  const bool inexact = roundBit || below;
  const bool up = RoundsUp(rounding, negative, roundBit, below, kept.Bit(0));
  return {up ? kept + Uint128{0, 1} : kept, inexact, up};
}

namespace {

// A tiny value rounded to the grid a denormal has: the last place of a
// `bits`-bit significand at the smallest normal exponent.
Rounded RoundTiny(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                  ExponentRange range, RoundingControl rounding, X87Flags& flags) {
  const int shift = 127 - (exponent - (range.min + 1) + bits);
  const Shifted tiny = ShiftAndRound(significand, sticky, shift, negative, rounding);
  if (tiny.inexact) flags = flags | X87Flag::Underflow | X87Flag::Precision;
  // Rounding up to 2^range.min gives the smallest normal.
  return {range.min, tiny.kept.lo, false, tiny.up};
}

}  // namespace

Rounded RoundToRange(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                     ExponentRange range, RoundingControl rounding, X87Flags& flags,
                     Tininess tininess) {
  // Below half the smallest normal no rounding reaches it: tiny without
  // the first rounding. Tiny before rounding, so is all below the normal.
  const int tinyBelow = tininess == Tininess::AfterRounding ? range.min - 1 : range.min;
  if (exponent < tinyBelow)
    return RoundTiny(negative, exponent, significand, sticky, bits, range, rounding, flags);
  // First with the exponent unbounded: that decides overflow and tininess.
  Shifted rounded = ShiftAndRound(significand, sticky, 128 - bits, negative, rounding);
  int resultExponent = exponent;
  if (rounded.kept.Bit(bits)) {
    rounded.kept = rounded.kept.ShiftRight(1);
    ++resultExponent;
  }
  if (resultExponent > range.max) {
    flags = flags | X87Flag::Overflow | X87Flag::Precision;
    return {range.max, 0, true, false};
  }
  if (resultExponent >= range.min) {
    if (rounded.inexact) flags = flags | X87Flag::Precision;
    return {resultExponent, rounded.kept.lo, false, rounded.up};
  }

  return RoundTiny(negative, exponent, significand, sticky, bits, range, rounding, flags);
}

ExtendedResult RoundAndPackAnyRange(bool negative, int exponent, Uint128 significand, bool sticky,
                                    int bits, RoundingControl rounding, X87Flags raised) {
  X87Flags flags = raised;
  const std::uint16_t sign = negative ? Extended80::kSignBit : 0;
  // Below half the last place of a denormal of `bits` bits a value is all
  // sticky, and past the largest exponent it overflows: both settled without
  // rounding, where products and quotients often land.
  if (exponent < kMinExponent - bits) {
    flags = flags | X87Flag::Underflow | X87Flag::Precision;
    const bool up = RoundsUp(rounding, negative, false, true, false);
    return {Extended80::FromBits(sign, up ? 1ULL << (64 - bits) : 0), flags, up};
  }
  Rounded r{kMaxExponent, 0, true, false};
  if (exponent > kMaxExponent) {
    flags = flags | X87Flag::Overflow | X87Flag::Precision;
  } else {
    r = RoundToRange(negative, exponent, significand, sticky, bits, {kMinExponent, kMaxExponent},
                     rounding, flags);
  }
  if (r.overflow) {
    // An infinity is the exact value rounded up; the largest finite one, down.
    if (OverflowsToInfinity(negative, rounding)) return {Infinity(negative), flags, true};
    return {Extended80::FromBits(sign | 0x7FFE, ~0ULL << (64 - bits)), flags, false};
  }
  const std::uint64_t packed = r.significand << (64 - bits);
  const int field = (packed & Extended80::kIntegerBit) != 0 ? r.exponent + Extended80::kBias : 0;
  return {Extended80::FromBits(static_cast<std::uint16_t>(sign | field), packed), flags, r.up};
}

ExtendedResult RoundAnyRange64(bool negative, int exponent, Uint128 significand,
                               RoundingControl rounding) {
  return RoundAndPackAnyRange(negative, exponent, significand, false, 64, rounding, {});
}

}  // namespace x87::model
