#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace conformance {

// A field of an input line as an error message echoes it: shown (control
// bytes escaped), in quotes, and cut to its first characters with its
// length where it is long, so that a 100,000-digit field makes a message of
// one short line.
std::string Quoted(std::string_view field);

// A whole line shown the same way, cut to its first `atMost` characters and
// its length where it is longer: an unreadable line echoed in a report.
std::string ShownExcerpt(std::string_view line, std::size_t atMost);

}  // namespace conformance
