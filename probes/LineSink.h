#pragma once

#include <string>

namespace probes {

// Where a sequence writes its lines: an ordered list of text lines.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Clear() = 0;
  virtual void Append(const std::string& line) = 0;
};

}  // namespace probes
