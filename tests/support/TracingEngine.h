#pragma once

#include <string>
#include <vector>

#include "numeric/RecordingEngine.h"

namespace testing_support {

// One step an operation asked of the engine, with the extended result it got
// back (none for a compare or an integer store).
struct Step {
  std::string op;
  numeric::Extended80 a;
  numeric::Extended80 b;
  numeric::Extended80 result;
  friend bool operator==(const Step&, const Step&) = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step);

// The recorded steps as the tests compare them: operation, operands, result.
class TracingEngine final : public numeric::RecordingEngine {
 public:
  using RecordingEngine::RecordingEngine;
  std::vector<Step> Steps() const;
};

}  // namespace testing_support
