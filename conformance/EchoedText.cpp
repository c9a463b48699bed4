/*
 * Bounds how much input text an error message or report repeats: both functions pass it through
 * Shown and add the full length when they cut.
 */
#include "conformance/EchoedText.h"

#include "conformance/ShownText.h"

namespace conformance {

std::string Quoted(std::string_view field) {
  // Longer than any field a table holds (a remainder's 21 characters).
  constexpr std::size_t kShownAtMost = 40, kShownOfLong = 32;
  // Length is measured before escaping; 41 characters print as the first 32 and "(41 characters)".
  if (field.size() <= kShownAtMost) return "'" + Shown(std::string(field)) + "'";
  return "'" + Shown(std::string(field.substr(0, kShownOfLong))) + "...' (" +
         std::to_string(field.size()) + " characters)";
}

std::string ShownExcerpt(std::string_view line, std::size_t atMost) {
  if (line.size() <= atMost) return Shown(std::string(line));
  return Shown(std::string(line.substr(0, atMost))) + "... (" + std::to_string(line.size()) +
         " characters)";
}

}  // namespace conformance
