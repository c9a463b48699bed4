#pragma once

#include <algorithm>

#include "model/Operand.h"
#include "model/Uint128.h"
#include "ProcessorRules.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"
#include "x87/X87Flags.h"

namespace x87::model {

// `flag` where `raised`, without a branch: whether a result is exact is a
// coin toss to a branch predictor.
constexpr X87Flags FlagIf(bool raised, X87Flag flag) {
  return X87Flags::FromBits(static_cast<unsigned>(flag) & (0U - static_cast<unsigned>(raised)));
}

// All ones where `condition` holds, to choose by masks rather than branches.
constexpr std::uint64_t Where(bool condition) { return 0 - static_cast<std::uint64_t>(condition); }

// The reserved precision 01 rounds as the rules say.
constexpr int SignificandBits(PrecisionControl precision, const ProcessorRules& rules = kAmdZen3) {
  switch (precision) {
    case PrecisionControl::Single24:
      return 24;
    case PrecisionControl::Double53:
      return 53;
    case PrecisionControl::Extended64:
      return 64;
  }
  return rules.reservedPrecisionBits;  // 01, which has no name
}

// A magnitude shifted right by `shift` bits and rounded by `rounding` for a
// value of sign `negative`; `sticky` stands for non-zero bits already below
// the given ones. The kept part may carry into one bit more; `up` says it
// was rounded up in magnitude.
struct Shifted {
  Uint128 kept;
  bool inexact;
  bool up;
};
Shifted ShiftAndRound(Uint128 magnitude, bool sticky, int shift, bool negative,
                      RoundingControl rounding);

// Whether dropping bits rounds the kept part of a value of sign `negative`
// up: `half` is the first bit dropped, `rest` whether any below it is set,
// `odd` the kept part's last bit. The bits are combined without branches:
// each is a coin toss to a branch predictor; the rounding is not.
constexpr bool RoundsUp(RoundingControl rounding, bool negative, bool half, bool rest, bool odd) {
  // The usual rounding tested first.
  if (rounding == RoundingControl::NearestEven) return half & (rest | odd);
  switch (rounding) {
    case RoundingControl::Down:
      return negative & (half | rest);
    case RoundingControl::Up:
      return (!negative) & (half | rest);
    case RoundingControl::NearestEven:
    case RoundingControl::TowardZero:
      break;
  }
  return false;
}

// The integer nearest significand / 2^63 * 2^exponent by `rounding`, for a
// normalised significand and exponent < 63 (from 63 on, the significand as
// it stands), with whether it was inexact: one two-word shift and an
// increment, with no branch on the exponent (the values' sizes are coin
// tosses to a branch predictor). The magnitude may carry to
// 2^(exponent + 1); below 1 it is 0 or 1.
struct RoundedInteger {
  std::uint64_t magnitude;
  bool inexact;
  bool up;
};
inline RoundedInteger RoundToInteger(std::uint64_t significand, int exponent, bool negative,
                                     RoundingControl rounding) {
  // The kept bits in the upper word, the first 64 dropped in the lower. From
  // a shift of 65 on the lower word's first bit is zero and the rest not, as
  // for every smaller value, so the shift stops at 127.
  const int shift = std::clamp(63 - exponent, 0, 127);
  const Uint128 split = Uint128{significand, 0}.ShiftRightUnder128(shift);
  const std::uint64_t fraction = split.lo;
  const bool up = RoundsUp(rounding, negative, (fraction >> 63) != 0, (fraction << 1) != 0,
                           (split.hi & 1U) != 0);
  // C1 read back from the sum rather than from `up`, so that the compiler
  // keeps the increment a plain addition, not a branch.
  const std::uint64_t magnitude = split.hi + static_cast<std::uint64_t>(up);
  return {magnitude, fraction != 0, magnitude != split.hi};
}

// A binary format's normal exponents, from the smallest to the largest.
struct ExponentRange {
  int min;
  int max;
};

// The exact value significand / 2^127 * 2^exponent (bit 127 set, or sticky
// bits below) rounded once to `bits` significand bits in `range`, tininess
// detected as `tininess` says: `significand` holds the `bits` bits, its top one
// set for a normal; a tiny value is on the fixed grid 2^(range.min + 1 - bits)
// with `exponent` range.min. Overflow and underflow raise their flags; an
// overflowed value is left for the caller to pack. `up`: rounded up in
// magnitude (for an overflow, not yet decided).
struct Rounded {
  int exponent;
  std::uint64_t significand;
  bool overflow;
  bool up;
};
Rounded RoundToRange(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                     ExponentRange range, RoundingControl rounding, X87Flags& flags,
                     Tininess tininess = kAmdZen3.tininess);

// Whether the rounding takes a value of sign `negative` away from zero
// whatever its bits: up for a positive one, down for a negative one.
constexpr bool RoundsAway(RoundingControl rounding, bool negative) {
  return (rounding == RoundingControl::Up && !negative) ||
         (rounding == RoundingControl::Down && negative);
}

// Whether an overflowed value becomes an infinity (or else the largest
// finite value of its format).
constexpr bool OverflowsToInfinity(bool negative, RoundingControl rounding) {
  return rounding == RoundingControl::NearestEven || RoundsAway(rounding, negative);
}

// RoundToRange in the extended exponent range, packed with its masked
// overflow (an infinity or the largest value of `bits` significand bits),
// with the flags `raised` before it and its own, and whether it was rounded
// up in magnitude (C1).
ExtendedResult RoundAndPackAnyRange(bool negative, int exponent, Uint128 significand, bool sticky,
                                    int bits, RoundingControl rounding, X87Flags raised);

// Exponents whose values round at 64 bits inside the extended range, to a
// normal, whatever the rounding: there it is an increment of the upper half.
constexpr bool WithinExponentRange(int exponent) {
  return exponent >= kMinExponent && exponent < kMaxExponent;
}

// significand / 2^127 * 2^exponent rounded to 64 bits, for an exponent
// within that range and bit 127 set; the bits below the upper half decide.
inline ExtendedResult RoundWithinRange(bool negative, int exponent, Uint128 significand,
                                       RoundingControl rounding) {
  const std::uint64_t below = significand.lo;
  const bool up = RoundsUp(rounding, negative, (below >> 63) != 0, (below << 1) != 0,
                           (significand.hi & 1U) != 0);
  std::uint64_t kept = significand.hi + static_cast<std::uint64_t>(up);
  const bool roundedUp = kept != significand.hi;  // as RoundToInteger's
  if (kept == 0) {                                // carried out of all ones: the next power of two
    kept = Extended80::kIntegerBit;
    ++exponent;
  }
  const auto field = static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) |
                                                (exponent + Extended80::kBias));
  return {Extended80::FromBits(field, kept), FlagIf(below != 0, X87Flag::Precision), roundedUp};
}

// The same for any exponent: out of the range, the general rounding. Kept
// out of line, so that the fast paths that end here need no frame for it.
[[gnu::noinline]] ExtendedResult RoundAnyRange64(bool negative, int exponent, Uint128 significand,
                                                 RoundingControl rounding);
inline ExtendedResult Round64(bool negative, int exponent, Uint128 significand,
                              RoundingControl rounding) {
  if (!WithinExponentRange(exponent))
    return RoundAnyRange64(negative, exponent, significand, rounding);
  return RoundWithinRange(negative, exponent, significand, rounding);
}

// RoundAndPackAnyRange with the common case done inline: 64 bits, within
// the exponent range.
inline ExtendedResult RoundAndPack(bool negative, int exponent, Uint128 significand, bool sticky,
                                   int bits, RoundingControl rounding, X87Flags raised) {
  if (bits != 64 || !WithinExponentRange(exponent))
    return RoundAndPackAnyRange(negative, exponent, significand, sticky, bits, rounding, raised);
  // Below the rounding position a sticky bit counts wherever it is.
  significand.lo |= sticky ? 1U : 0U;
  ExtendedResult rounded = RoundWithinRange(negative, exponent, significand, rounding);
  rounded.flags = rounded.flags | raised;
  return rounded;
}

}  // namespace x87::model
