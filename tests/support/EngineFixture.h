#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/Startup.h"
#include "x87/X87Engine.h"

namespace testing_support {

// Every engine this build has.
std::vector<x87::X87Engine*> AllEngines();

// Runs each test once per engine, with the ArithmeticContext loaded as at
// start-up, and puts the unit back in its power-on state afterwards so that
// the test framework's own code never runs with failures unmasked.
class EngineTest : public testing::TestWithParam<x87::X87Engine*> {
 protected:
  x87::X87Engine& Engine() const { return *GetParam(); }
  void SetUp() override { numeric::EstablishArithmeticContext(Engine()); }
  void TearDown() override { Engine().Reset(); }
};

std::string EngineName(const testing::TestParamInfo<x87::X87Engine*>& info);

#define INSTANTIATE_FOR_ALL_ENGINES(Suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::ValuesIn(testing_support::AllEngines()), \
                           testing_support::EngineName)

}  // namespace testing_support
