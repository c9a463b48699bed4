#pragma once

#include "numeric/X87Engine.h"

namespace numeric {

// The engine this build computes with.
X87Engine& PlatformEngine();

}  // namespace numeric
