/*
 * Converts hex text to integers and 80-bit values and back; ParseExtended splits its text and
 * leaves the digit checks to ParseHex.
 */
#include "conformance/HexText.h"

#include <array>
#include <cstdio>

#include "conformance/Case.h"
#include "conformance/EchoedText.h"

namespace conformance {

std::uint64_t ParseHex(std::string_view text, std::size_t digits, std::string_view what) {
  // Any byte that is no hex digit sets bit 4 of `bad`.
  std::uint64_t value = 0;
  // A wrong length sets the same bit, so one test after the loop covers both errors. "1F" with two
  // digits gives 1, then 1 << 4 | 15 = 31.
  unsigned bad = text.size() == digits ? 0 : 16;
  for (const char ch : text) {
    const unsigned digit = kHexDigitOf[static_cast<unsigned char>(ch)];
    bad |= digit;
    value = value << 4 | (digit & 15);
  }
  if ((bad & 16) != 0)
    throw CaseSyntaxError(std::string(what) + " " + Quoted(text) + " is not " +
                          std::to_string(digits) + " hex digits");
  return value;
}

x87::Extended80 ParseExtended(std::string_view text, std::string_view what) {
  if (text.size() != 21 || text[4] != ':')
    throw CaseSyntaxError(std::string(what) + " " + Quoted(text) + " is not SSSS:MMMMMMMMMMMMMMMM");
  return x87::Extended80::FromBits(static_cast<std::uint16_t>(ParseHex(text.substr(0, 4), 4, what)),
                                   ParseHex(text.substr(5), 16, what));
}

std::string HexDigits(std::uint64_t value, int digits) {
  // Room for 16 digits and the terminator; `digits` is a minimum width, so 0x1F in 4 gives "001F".
  char text[20];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace conformance
