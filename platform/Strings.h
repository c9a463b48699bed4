#pragma once

#include <string>
#include <vector>

#include "probes/LineSink.h"

namespace platform {

class NativeMemo;

// The lines of a memo, read and written one line at a time.
class TStrings final : public probes::LineSink {
 public:
  explicit TStrings(NativeMemo& memo) : memo_(memo) {}

  void Clear() override;
  // Adds the line at the end and scrolls it into view.
  void Append(const std::string& line) override;

  int Count() const;
  std::string Strings(int index) const;
  std::vector<std::string> ToVector() const;
  void Assign(const std::vector<std::string>& lines);

 private:
  NativeMemo& memo_;
};

}  // namespace platform
