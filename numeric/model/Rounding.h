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

// Rounds the exact value significand / 2^127 * 2^exponent (bit 127 set, or
// sticky bits below) once, to `bits` significand bits with the extended
// exponent range: overflow and underflow with their masked results, tiny
// values on the fixed grid 2^(-16381 - bits), tininess after rounding.
Extended80 RoundAndPack(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                        RoundingControl rounding, X87Flags& flags);

}  // namespace numeric::model
