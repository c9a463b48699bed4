#pragma once

#include <string_view>
#include <vector>

#include "x87/X87Engine.h"

namespace x87 {

// Every engine this build has: the machine's own x87 where there is one,
// then the model; the one list of them.
const std::vector<X87Engine*>& AvailableEngines();

// The engine of that name, or nullptr where the build has none.
X87Engine* EngineNamed(std::string_view name);

}  // namespace x87
