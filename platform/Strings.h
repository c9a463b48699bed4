#pragma once

#include <string>
#include <vector>

namespace platform {

class NativeMemo;

// The lines of a memo, read and written one line at a time.
class TStrings final {
 public:
  explicit TStrings(NativeMemo& memo) : memo_(memo) {}

  void Clear();
  // Adds the line at the end and scrolls it into view.
  void Append(const std::string& line);

  int Count() const;
  std::string Strings(int index) const;
  std::vector<std::string> ToVector() const;
  void Assign(const std::vector<std::string>& lines);

 private:
  NativeMemo& memo_;
};

}  // namespace platform
