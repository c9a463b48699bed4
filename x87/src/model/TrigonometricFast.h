#pragma once

// Sine, cosine and tangent of the reduced argument to about 2^-120, for
// the common case: a table of sin and cos at the multiples of 1/128 and
// short series for the rest, on 128-bit fractions, each value with a bound
// on its error. Where the bound leaves the rounding open the series of
// TrigonometricSeries.h decide.
#include <optional>

#include "model/PiReduction.h"
#include "model/Precise.h"

namespace x87::model {

// sin |r| and cos |r|; no cosine within 2^-128 of 1, where it is 1 here.
struct FastSineCosine {
  Approximation<2> sine;
  std::optional<Approximation<2>> cosine;
};
FastSineCosine ApproximateSineCosine(const Reduced& r);

// numerator / denominator, its error bound from theirs and the division's.
Approximation<2> Quotient(const Approximation<2>& numerator, const Approximation<2>& denominator);

}  // namespace x87::model
