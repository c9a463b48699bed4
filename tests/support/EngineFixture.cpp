#include "support/EngineFixture.h"

#include "numeric/ModelX87Engine.h"
#if defined(NUMERIC_HARDWARE_X87)
#include "numeric/HardwareX87Engine.h"
#endif

namespace testing_support {

std::vector<numeric::X87Engine*> AllEngines() {
  static numeric::ModelX87Engine model;
#if defined(NUMERIC_HARDWARE_X87)
  static numeric::HardwareX87Engine hardware;
  return {&hardware, &model};
#else
  return {&model};
#endif
}

std::string EngineName(const testing::TestParamInfo<numeric::X87Engine*>& info) {
  return std::string(info.param->Name());
}

}  // namespace testing_support
