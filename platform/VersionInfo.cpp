/*
 * Reads the version block, choosing the parser by looking for the binary form's key; anything else
 * is taken as text. The text parser goes line by line, trims keys and values, and stops at the
 * first line it cannot accept. Both versions must be present at the end.
 */
#include "platform/VersionInfo.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

// Carriage return counts as blank because getline splits at the line feed only and leaves it on
// the text of CR LF files.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

unsigned Hex(const std::string& text, int line) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be digits: "0409" gives 0x409, while "0x0409" stops at the x and is
  // rejected, as is an empty text.
  if (error != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("version block line " + std::to_string(line) + ": '" + text +
                             "' is not hexadecimal");
  return value;
}

}  // namespace

VersionInfo ParseVersionText(std::string_view text) {
  VersionInfo info;
  std::istringstream lines{std::string(text)};
  std::string raw;
  int line = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank lines and '#' lines are skipped, so errors give the true position in
    // the block.
    ++line;
    const std::string entry = Trim(raw);
    if (entry.empty() || entry[0] == '#') continue;
    const auto equals = entry.find('=');
    if (equals == std::string::npos)
      throw std::runtime_error("version block line " + std::to_string(line) + ": no '='");
    // The split is at the first '=', so a value may itself contain one. When a key is repeated,
    // the last value stays.
    const std::string key = Trim(std::string_view(entry).substr(0, equals));
    const std::string value = Trim(std::string_view(entry).substr(equals + 1));
    if (key == "Translation") {
      const auto space = value.find(' ');
      if (space == std::string::npos)
        throw std::runtime_error("version block line " + std::to_string(line) +
                                 ": Translation needs a language and a code page");
      // For "0409 04E4" the language is 0x0409 and the code page 0x04E4, which is 1252.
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

// The binary form starts with its length, its value's length, its type and
// the UTF-16 key "VS_VERSION_INFO".
VersionInfo ParseVersionInfo(std::string_view block) {
  static constexpr char kKey[] = "V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0";
  // The size test comes first because substr throws when the block has fewer than six bytes. The
  // -1 drops the zero the compiler adds to the literal, leaving the 30 bytes of 15 UTF-16 units.
  if (block.size() >= 6 && block.substr(6).starts_with(std::string_view(kKey, sizeof kKey - 1)))
    return ParseVersionResource(block);
  return ParseVersionText(block);
}

}  // namespace platform
