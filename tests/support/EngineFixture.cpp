/*
 * Copies the available engines into the vector that parameterised suites take, and names each test
 * instance after its engine.
 */
#include "support/EngineFixture.h"

#include "x87/Engines.h"

namespace testing_support {

std::vector<x87::X87Engine*> AllEngines() {
  const auto engines = x87::AvailableEngines();
  return {engines.begin(), engines.end()};
}

std::string EngineName(const testing::TestParamInfo<x87::X87Engine*>& info) {
  return std::string(info.param->Name());
}

}  // namespace testing_support
