#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A stored layout that cannot be read or does not fit the form class. The
// message names the resource, the line and the offending name.
class LayoutError : public std::runtime_error {
 public:
  LayoutError(const std::string& source, int line, const std::string& message)
      : std::runtime_error(source + " line " + std::to_string(line) + ": " + message),
        line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

}  // namespace platform
