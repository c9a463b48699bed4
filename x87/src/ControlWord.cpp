/*
 * Prints a control word as four upper-case hex digits, such as 037F.
 */
#include "x87/ControlWord.h"

#include <cstdio>
#include <ostream>

namespace x87 {

std::ostream& operator<<(std::ostream& out, ControlWord word) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word.Bits()));
  return out << text;
}

}  // namespace x87
