/*
 * Tries a pattern against the distinct mnemonics of the 11-bit opcodes, gathered once on first
 * use.
 */
#include "conformance/Wildcard.h"

#include <cstdint>
#include <set>

#include "conformance/UnitMnemonic.h"

namespace conformance {

bool FitsAnyInstruction(std::string_view pattern) {
  // The set holds views, so the mnemonics' text must outlive it.
  static const std::set<std::string_view> kMnemonics = [] {
    std::set<std::string_view> names;
    for (std::uint16_t opcode = 0; opcode <= 0x7FF; ++opcode) names.insert(UnitMnemonic(opcode));
    return names;
  }();
  for (const std::string_view name : kMnemonics)
    if (WildcardFits(pattern, name)) return true;
  return false;
}

}  // namespace conformance
