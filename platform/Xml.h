#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  int line = 0;
};

class XmlError : public std::runtime_error {
 public:
  XmlError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Reads a small XML document (elements, attributes, text, comments, the
// declaration) and calls `element` for each start tag in document order.
// Throws XmlError at the first fault: a tag left open or closed out of turn,
// a malformed attribute, an unknown entity, text outside the root.
void ReadXml(std::string_view text, const std::function<void(const XmlElement&)>& element);

}  // namespace platform
