#pragma once

#include <cstdio>
#include <string>

namespace cli {

// A JSON string literal of the text: quotes, backslashes and control bytes
// escaped, and bytes that are no UTF-8 replaced by U+FFFD, so that any
// input (a line, a file name) makes a string JSON readers take.
inline std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // A well-formed sequence: its lead byte, the length it says, the
      // continuation bytes, and no overlong or surrogate forms.
      const std::size_t length = c >= 0xF0 && c <= 0xF4  ? 4
                                 : c >= 0xE0             ? 3
                                 : c >= 0xC2 && c < 0xE0 ? 2
                                                         : 0;
      bool valid = length != 0 && i + length <= text.size();
      for (std::size_t k = 1; valid && k < length; ++k)
        valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (valid && length >= 3) {
        const auto second = static_cast<unsigned char>(text[i + 1]);
        valid = !(c == 0xE0 && second < 0xA0) && !(c == 0xED && second >= 0xA0) &&
                !(c == 0xF0 && second < 0x90) && !(c == 0xF4 && second >= 0x90);
      }
      if (valid) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\\ufffd";
        ++i;
      }
    }
  }
  return out + "\"";
}

}  // namespace cli
