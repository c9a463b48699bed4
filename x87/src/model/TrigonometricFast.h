#pragma once

// Sine, cosine and tangent of the reduced argument to about 2^-120, for
// the common case: a table of sin and cos at the multiples of 1/512 and
// short series for the rest, on 128-bit fractions, each value with a bound
// on its error. Where the bound leaves the rounding open the series of
// TrigonometricSeries.h decide.
#include <optional>

#include "model/PiReduction.h"
#include "model/Precise.h"

namespace x87::model {

// sin |r| and cos |r|.
struct FastSineCosine {
  Approximation<2> sine, cosine;
};
FastSineCosine ApproximateSineCosine(const Reduced& r);

// Below 2^-32, where the 128-bit values lie too near the rounding points
// r, its midpoints and 1: sin |r|, cos |r| and tan |r| to their second
// terms on 256 bits, r (1 - r^2/6), 1 - r^2/2 and r (1 + r^2/3).
enum class TinyFunction { Sine, Cosine, Tangent };
bool IsTiny(const Reduced& r);
Approximation<4> ApproximateTiny(const Reduced& r, TinyFunction function);

// RoundIfDecided for two words, with masks instead of its loop over them.
inline std::optional<ExtendedResult> RoundTwoWordsIfDecided(bool negative,
                                                            const Approximation<2>& a,
                                                            RoundingControl rounding) {
  const Uint128 f{a.word[1], a.word[0]};
  if (f.IsZero()) return std::nullopt;
  const int top = 127 - f.CountLeadingZeros();
  // The bits from errorBits + 1 to the rounding bit's neighbour below it.
  const Uint128 ones = Uint128::LowMask(top - 65 - a.errorBits);
  const Uint128 guard = f.ShiftRight(a.errorBits + 1) & ones;
  if (guard.IsZero() || guard == ones) return std::nullopt;
  const Uint128 s = f.ShiftLeft(127 - top);
  return RoundAndPack(negative, top + a.exponent, Uint128{s.hi, (s.lo & (1ULL << 63)) | 1U}, false,
                      64, rounding, X87Flag::Precision);
}

// The two words rounded, or for a tiny r where they leave the rounding
// open, ApproximateTiny's four.
std::optional<ExtendedResult> RoundFast(bool negative, const Approximation<2>& a, const Reduced& r,
                                        TinyFunction function, RoundingControl rounding);

// numerator / denominator, its error bound from theirs and the division's.
Approximation<2> Quotient(const Approximation<2>& numerator, const Approximation<2>& denominator);

}  // namespace x87::model
