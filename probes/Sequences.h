#pragma once

#include "numeric/PlatformEngine.h"
#include "probes/LineSink.h"
#include "x87/X87Engine.h"

namespace probes {

// Lines "4", "5", "5", "5", "5": constants, the truncation of 5.0, and the
// truncation of 5 x (the double nearest 0.01) x 100, which lies just above 5.
void Button1Sequence(LineSink& sink, const x87::X87Engine& engine = numeric::PlatformEngine());

// Lines "4", "5": the largest extended value below 5 rounded to 19 and to 10
// decimal places, each truncated.
void Button2Sequence(LineSink& sink, const x87::X87Engine& engine = numeric::PlatformEngine());

}  // namespace probes
