#include "support/EngineFixture.h"

#include "numeric/HardwareX87Engine.h"

namespace testing_support {

std::vector<numeric::X87Engine*> AllEngines() {
  static numeric::HardwareX87Engine hardware;
  return {&hardware};
}

std::string EngineName(const testing::TestParamInfo<numeric::X87Engine*>& info) {
  return std::string(info.param->Name());
}

}  // namespace testing_support
