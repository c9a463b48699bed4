#pragma once

#include "numeric/PlatformEngine.h"
#include "x87/X87Engine.h"

namespace numeric {

// Reset the unit and load the ArithmeticContext; the entry calls this before
// anything else runs.
void EstablishArithmeticContext(X87Engine& engine = PlatformEngine());

}  // namespace numeric
