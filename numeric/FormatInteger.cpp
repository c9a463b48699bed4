/*
 * Turns a 32-bit integer into decimal text; the longest takes 11 characters.
 */
#include <charconv>

#include "numeric/Operations.h"

namespace numeric {

std::string FormatInteger(std::int32_t n) {
  char digits[12];  // "-2147483648"
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  return std::string(digits, end);
}

}  // namespace numeric
