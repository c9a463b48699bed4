#pragma once

#include "numeric/PlatformEngine.h"
#include "x87/X87Engine.h"

namespace numeric {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// Reset the unit and load the ArithmeticContext; the entry calls this before
// anything else runs.
void EstablishArithmeticContext(X87Engine& engine = PlatformEngine());

}  // namespace numeric
