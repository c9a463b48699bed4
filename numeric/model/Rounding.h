#pragma once

#include "numeric/ControlWord.h"
#include "numeric/Extended80.h"
#include "numeric/X87Flags.h"
#include "numeric/model/Uint128.h"

namespace numeric::model {

int SignificandBits(PrecisionControl precision);

// A magnitude shifted right by `shift` bits and rounded by `rounding` for a
// value of sign `negative`; `sticky` stands for non-zero bits already below
// the given ones. The kept part may carry into one bit more.
struct Shifted {
  Uint128 kept;
  bool inexact;
};
Shifted ShiftAndRound(Uint128 magnitude, bool sticky, int shift, bool negative,
                      RoundingControl rounding);

// A binary format's normal exponents, from the smallest to the largest.
struct ExponentRange {
  int min;
  int max;
};

// The exact value significand / 2^127 * 2^exponent (bit 127 set, or sticky
// bits below) rounded once to `bits` significand bits in `range`, tininess
// detected after rounding: `significand` holds the `bits` bits, its top one
// set for a normal; a tiny value is on the fixed grid 2^(range.min + 1 - bits)
// with `exponent` range.min. Overflow and underflow raise their flags; an
// overflowed value is left for the caller to pack.
struct Rounded {
  int exponent;
  std::uint64_t significand;
  bool overflow;
};
Rounded RoundToRange(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                     ExponentRange range, RoundingControl rounding, X87Flags& flags);

// Whether an overflowed value becomes an infinity (or else the largest
// finite value of its format).
bool OverflowsToInfinity(bool negative, RoundingControl rounding);

// RoundToRange in the extended exponent range, packed with its masked
// overflow: an infinity or the largest value of `bits` significand bits.
Extended80 RoundAndPack(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                        RoundingControl rounding, X87Flags& flags);

}  // namespace numeric::model
