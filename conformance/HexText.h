#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "x87/Extended80.h"

namespace conformance {

// The hex of the case tables, read and written. Reading throws
// CaseSyntaxError naming `what` and the text that is wrong.
std::uint64_t ParseHex(std::string_view text, std::size_t digits, std::string_view what);
// "SSSS:MMMMMMMMMMMMMMMM".
x87::Extended80 ParseExtended(std::string_view text, std::string_view what);
// `value` in `digits` upper-case hex digits.
std::string HexDigits(std::uint64_t value, int digits);

}  // namespace conformance
