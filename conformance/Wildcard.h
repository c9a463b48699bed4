#pragma once

#include <string_view>

namespace conformance {

// Whether `text` fits `pattern`, in which '*' stands for any run of
// characters, every other character for itself ("fld*" fits fld and fldpi).
constexpr bool WildcardFits(std::string_view pattern, std::string_view text) {
  // Greedy with one step back to the last '*': linear enough for names.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Whether a pattern fits the mnemonic of some instruction of the unit
// (UnitMnemonic), so that a misspelt one is told, not silently idle.
bool FitsAnyInstruction(std::string_view pattern);

}  // namespace conformance
