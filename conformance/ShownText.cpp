/*
 * Makes table text fit for a one-line report: Shown escapes control bytes and backslashes, while
 * ShownExcerpt and Quoted cut long text before escaping it, so their limits count input characters
 * and the output can be longer.
 */
#include "conformance/ShownText.h"

#include <cstdio>

namespace conformance {

std::string Shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, byte == 0 ? "\\0" : "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ShownExcerpt(std::string_view line, std::size_t atMost) {
  if (line.size() <= atMost) return Shown(line);
  return Shown(line.substr(0, atMost)) + "... (" + std::to_string(line.size()) + " characters)";
}

std::string Quoted(std::string_view field) {
  // Longer than any field a table holds (a remainder's 21 characters).
  constexpr std::size_t kShownAtMost = 40, kShownOfLong = 32;
  // A field of 40 characters is shown whole; one of 41 shows its first 32 and its size.
  if (field.size() <= kShownAtMost) return "'" + Shown(field) + "'";
  return "'" + Shown(field.substr(0, kShownOfLong)) + "...' (" + std::to_string(field.size()) +
         " characters)";
}

}  // namespace conformance
