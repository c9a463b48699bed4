/*
 * Builds the engine list once, on first use, and looks engines up in it by name. The engines are
 * statics, so callers must not delete the pointers.
 */
#include "x87/Engines.h"

#include "x87/ModelX87Engine.h"
#if defined(X87_HARDWARE_ENGINE)
#include "x87/HardwareX87Engine.h"
#endif

namespace x87 {

const std::vector<X87Engine*>& AvailableEngines() {
  static ModelX87Engine model;
#if defined(X87_HARDWARE_ENGINE)
  static HardwareX87Engine hardware;
  static const std::vector<X87Engine*> engines{&hardware, &model};
#else
  static const std::vector<X87Engine*> engines{&model};
#endif
  return engines;
}

// Returns null for an unknown name.
X87Engine* EngineNamed(std::string_view name) {
  for (X87Engine* engine : AvailableEngines())
    if (engine->Name() == name) return engine;
  return nullptr;
}

}  // namespace x87
