// One instruction from its opcode, once the checks of Entry.h let it run:
// the table's handler, given what the table decoded for it.
#include "unit/Entry.h"
#include "unit/InstructionTable.h"
#include "unit/Instructions.h"

using namespace x87::unit;

namespace x87::unit {

// The checks, the table and the state's words inline here: each call runs
// them.
X87_UNIT_HOT int Execute(x87_state& s, std::uint16_t opcode, void* memory, std::uint32_t* eflags,
                         const ProcessorRules& rules) {
  const int refusal = Refusal(s, opcode, memory, eflags);
  if (refusal != X87_OK) return refusal;
  const Instruction& is = InstructionAt(opcode);
  if (is.WritesOpcode()) s.last_opcode = opcode;
  Unit u(s, rules);
  const Operation o{is, static_cast<int>(opcode & 7U), Memory(memory), eflags};
  is.handler(u, o);
  return X87_OK;
}

}  // namespace x87::unit

extern "C" {

int x87_wait(const x87_state* s) { return Pending(*s) ? X87_FAULT : X87_OK; }

X87_UNIT_HOT int x87_execute(x87_state* s, uint16_t opcode, void* memory, uint32_t* eflags) {
  return Execute(*s, opcode, memory, eflags, x87::kAmdZen3);
}

const x87_instruction_info* x87_instruction(uint16_t opcode) {
  return opcode > 0x7FF ? nullptr : &InstructionAt(opcode).info;
}

}  // extern "C"
