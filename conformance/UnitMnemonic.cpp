/*
 * Looks the opcode up in the x87 library, answering "(bad)" for a null entry.
 */
#include "conformance/UnitMnemonic.h"

#include "x87/x87.h"

namespace conformance {

std::string_view UnitMnemonic(std::uint16_t opcode11) {
  const x87_instruction_info* info = x87_instruction(opcode11);
  return info == nullptr ? "(bad)" : info->mnemonic;
}

}  // namespace conformance
