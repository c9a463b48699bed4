/*
 * Writes an extended value in hex, sign and exponent first: 1.0 gives 3FFF:8000000000000000.
 */
#include "x87/Extended80.h"

#include <cstdio>
#include <ostream>

namespace x87 {

std::string Extended80::ToString() const {
  // Twenty-one characters and the terminator fit.
  char text[24];
  std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(signExponent),
                static_cast<unsigned long long>(significand));
  return text;
}

std::ostream& operator<<(std::ostream& out, const Extended80& value) {
  return out << value.ToString();
}

}  // namespace x87
