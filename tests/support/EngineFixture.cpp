#include "support/EngineFixture.h"

#include "numeric/Engines.h"

namespace testing_support {

std::vector<numeric::X87Engine*> AllEngines() {
  const auto engines = numeric::AvailableEngines();
  return {engines.begin(), engines.end()};
}

std::string EngineName(const testing::TestParamInfo<numeric::X87Engine*>& info) {
  return std::string(info.param->Name());
}

}  // namespace testing_support
