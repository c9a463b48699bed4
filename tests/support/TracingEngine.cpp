/*
 * Turns what the recording base class has gathered into plain steps that tests can compare with ==
 * and print on failure.
 */
#include "support/TracingEngine.h"

#include <ostream>

namespace testing_support {

std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << step.op << ' ' << step.a << ' ' << step.b << " -> " << step.result;
}

std::vector<Step> TracingEngine::Steps() const {
  using conformance::Op;
  std::vector<Step> steps;
  for (const explain::EngineStep& step : Recorded()) {
    // A compare or integer store gets a value-initialized result, so equality of steps does not
    // depend on what the recording holds there.
    const bool extended = step.op != Op::Cmp && step.op != Op::Fist;
    steps.push_back({std::string(conformance::OperationName(step.op)), step.a, step.b,
                     extended ? step.value : x87::Extended80{}});
  }
  return steps;
}

}  // namespace testing_support
