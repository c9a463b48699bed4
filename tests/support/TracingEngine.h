#pragma once

#include <string>
#include <vector>

#include "explain/RecordingEngine.h"

namespace testing_support {

// One step an operation asked of the engine, with the extended result it got
// back (none for a compare or an integer store).
struct Step {
  std::string op;
  x87::Extended80 a;
  x87::Extended80 b;
  x87::Extended80 result;
  friend bool operator==(const Step&, const Step&) = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step);

// The recorded steps as the tests compare them: operation, operands, result.
class TracingEngine final : public explain::RecordingEngine {
 public:
  using RecordingEngine::RecordingEngine;
  std::vector<Step> Steps() const;
};

}  // namespace testing_support
