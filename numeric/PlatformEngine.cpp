#include "numeric/PlatformEngine.h"

#if defined(NUMERIC_HARDWARE_X87)
#include "numeric/HardwareX87Engine.h"
#else
#include "numeric/ModelX87Engine.h"
#endif

namespace numeric {

X87Engine& PlatformEngine() {
#if defined(NUMERIC_HARDWARE_X87)
  static HardwareX87Engine engine;
#else
  static ModelX87Engine engine;
#endif
  return engine;
}

}  // namespace numeric
