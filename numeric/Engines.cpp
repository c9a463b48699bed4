/*
 * Builds each engine once, on first use, and finds one by its exact name. Where hardware support
 * is compiled in, that engine comes before the model.
 */
#include "numeric/Engines.h"

#include "numeric/ModelX87Engine.h"
#if defined(NUMERIC_HARDWARE_X87)
#include "numeric/HardwareX87Engine.h"
#endif

namespace numeric {

std::span<X87Engine* const> AvailableEngines() {
  static ModelX87Engine model;
#if defined(NUMERIC_HARDWARE_X87)
  static HardwareX87Engine hardware;
  static X87Engine* const engines[] = {&hardware, &model};
#else
  static X87Engine* const engines[] = {&model};
#endif
  return engines;
}

// Null when no engine has that name.
X87Engine* EngineNamed(std::string_view name) {
  for (X87Engine* engine : AvailableEngines())
    if (engine->Name() == name) return engine;
  return nullptr;
}

}  // namespace numeric
