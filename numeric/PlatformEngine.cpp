#include "numeric/PlatformEngine.h"

#include "x87/Engines.h"

namespace numeric {

// The machine's own x87 where the build has it, else the model: the first
// of the one list of engines, so that both hand out the same object.
X87Engine& PlatformEngine() { return *AvailableEngines().front(); }

}  // namespace numeric
