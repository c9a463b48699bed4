#include "platform/VersionInfo.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

unsigned Hex(const std::string& text, int line) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("version block line " + std::to_string(line) + ": '" + text +
                             "' is not hexadecimal");
  return value;
}

}  // namespace

VersionInfo ParseVersionInfo(std::string_view text) {
  VersionInfo info;
  std::istringstream lines{std::string(text)};
  std::string raw;
  int line = 0;
  while (std::getline(lines, raw)) {
    ++line;
    const std::string entry = Trim(raw);
    if (entry.empty() || entry[0] == '#') continue;
    const auto equals = entry.find('=');
    if (equals == std::string::npos)
      throw std::runtime_error("version block line " + std::to_string(line) + ": no '='");
    const std::string key = Trim(std::string_view(entry).substr(0, equals));
    const std::string value = Trim(std::string_view(entry).substr(equals + 1));
    if (key == "Translation") {
      const auto space = value.find(' ');
      if (space == std::string::npos)
        throw std::runtime_error("version block line " + std::to_string(line) +
                                 ": Translation needs a language and a code page");
      info.language = Hex(value.substr(0, space), line);
      info.codePage = Hex(Trim(value.substr(space + 1)), line);
    } else if (key == "FileVersion") {
      info.fileVersion = value;
    } else if (key == "ProductVersion") {
      info.productVersion = value;
    } else {
      throw std::runtime_error("version block line " + std::to_string(line) + ": unknown key '" +
                               key + "'");
    }
  }
  if (info.fileVersion.empty() || info.productVersion.empty())
    throw std::runtime_error("version block: FileVersion and ProductVersion are both needed");
  return info;
}

}  // namespace platform
