#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace conformance {

// A line or name as a text report shows it: control bytes escaped ("\0",
// "\x1B") and backslashes doubled, so that a NUL cuts nothing short and a
// line stays one line.
std::string Shown(std::string_view text);

// A whole line the same way, cut to its first `atMost` characters and its
// length where it is longer: an unreadable line echoed in a report.
std::string ShownExcerpt(std::string_view line, std::size_t atMost);

// A field of an input line as an error message echoes it: shown, in quotes,
// and cut to its first characters with its length where it is long, so that
// a 100,000-digit field makes a message of one line.
std::string Quoted(std::string_view field);

}  // namespace conformance
