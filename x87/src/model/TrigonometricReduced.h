#pragma once

// sin, cos and tan of x = (-1)^negative (r + k P66/2), k mod 4 = r.quadrant,
// rounded two ways: by the fast evaluation, nothing where its error bound
// leaves the rounding open, and by the series, which always decide. The
// instructions take the first where it decides; both are correctly rounded,
// so that they agree wherever the first decides.
#include <optional>

#include "model/PiReduction.h"
#include "model/TrigonometricFast.h"
#include "x87/ControlWord.h"
#include "x87/X87Engine.h"

namespace x87::model {

std::optional<ExtendedResult> FastSine(bool negative, const Reduced& r, const FastSineCosine& fast,
                                       RoundingControl rounding);
std::optional<ExtendedResult> FastCosine(const Reduced& r, const FastSineCosine& fast,
                                         RoundingControl rounding);
std::optional<ExtendedResult> FastTangent(bool negative, const Reduced& r,
                                          const FastSineCosine& fast, RoundingControl rounding);

ExtendedResult SeriesSine(bool negative, const Reduced& r, RoundingControl rounding);
ExtendedResult SeriesCosine(const Reduced& r, RoundingControl rounding);
ExtendedResult SeriesTangent(bool negative, const Reduced& r, RoundingControl rounding);

}  // namespace x87::model
