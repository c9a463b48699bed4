/*
 * Spells the set flags as letters, lowest bit first: bits 0 and 5 give "ip".
 */
#include "x87/X87Flags.h"

namespace x87 {

std::string X87Flags::Letters() const {
  static constexpr char kLetters[] = "idzoup";
  std::string letters;
  for (unsigned bit = 0; bit < 6; ++bit) {
    if ((bits_ >> bit) & 1U) letters += kLetters[bit];
  }
  return letters.empty() ? "-" : letters;
}

}  // namespace x87
