#pragma once

#include "x87/X87Engine.h"

namespace numeric {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// The engine this build computes with.
X87Engine& PlatformEngine();

}  // namespace numeric
