#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "x87/Extended80.h"

namespace conformance {

// Each byte's value as a hex digit, 16 for any byte that is none: a case
// table is mostly hex, and reading it digit by digit through this table is
// most of reading the table.
inline constexpr std::array<std::uint8_t, 256> kHexDigitOf = [] {
  std::array<std::uint8_t, 256> digitOf{};
  for (auto& d : digitOf) d = 16;
  for (int i = 0; i < 10; ++i) digitOf['0' + i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    digitOf['A' + i] = static_cast<std::uint8_t>(10 + i);
    digitOf['a' + i] = static_cast<std::uint8_t>(10 + i);
  }
  return digitOf;
}();

// The hex of the case tables, read and written. Reading throws
// CaseSyntaxError naming `what` and the text that is wrong.
std::uint64_t ParseHex(std::string_view text, std::size_t digits, std::string_view what);
// "SSSS:MMMMMMMMMMMMMMMM".
x87::Extended80 ParseExtended(std::string_view text, std::string_view what);
// `value` in `digits` upper-case hex digits.
std::string HexDigits(std::uint64_t value, int digits);

}  // namespace conformance
