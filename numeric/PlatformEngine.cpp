#include "numeric/PlatformEngine.h"

#include "numeric/HardwareX87Engine.h"

namespace numeric {

X87Engine& PlatformEngine() {
  static HardwareX87Engine engine;
  return engine;
}

}  // namespace numeric
