// One instruction from its opcode, once the checks of Entry.h let it run:
// the table's handler, given what the table decoded for it.
#include "unit/Entry.h"
#include "unit/InstructionTable.h"
#include "unit/Instructions.h"

using namespace x87::unit;

namespace x87::unit {

// The checks, the table and the state's words inline here: each call runs
// them. The instruction and operand addresses are not kept in this state
// yet: `where` goes no further.
int RunEntry(x87_state& s, const Instruction& is, std::uint16_t opcode, void* memory,
             std::uint32_t* eflags, const ProcessorRules& rules, int mode) {
  const int refusal = Refusal(s, is, memory, eflags);
  if (refusal != X87_OK) return refusal;
  // The environment and state images have the 32-bit protected-mode layout
  // alone here: another mode's is refused, never read or written at a size
  // the caller did not give.
  const std::uint8_t format = is.info.memory_format;
  if (mode != X87_MODE_PROTECTED_32 &&
      (format == X87_MEMORY_ENVIRONMENT || format == X87_MEMORY_STATE))
    return X87_UNSUPPORTED;
  if (is.WritesOpcode()) s.last_opcode = opcode;
  if (is.direct != nullptr && is.direct(s, memory, rules)) return X87_OK;
  Unit u(s, rules);
  const Operation o{is, static_cast<int>(opcode & 7U), Memory(memory), eflags};
  is.handler(u, o);
  return X87_OK;
}

namespace {

// The instructions the table has no specialised runner for, in one copy.
[[gnu::noinline]] X87_UNIT_HOT int RunAnyEntry(x87_state& s, const Instruction& is,
                                               std::uint16_t opcode, void* memory,
                                               std::uint32_t* eflags, const ProcessorRules& rules,
                                               int mode) {
  return RunEntry(s, is, opcode, memory, eflags, rules, mode);
}

}  // namespace

int Run(x87_state& s, const Instruction& is, std::uint16_t opcode, void* memory,
        std::uint32_t* eflags, const ProcessorRules& rules, int mode, const x87_address*) {
  if (is.run != nullptr) return is.run(s, opcode, memory, eflags, rules, mode);
  return RunAnyEntry(s, is, opcode, memory, eflags, rules, mode);
}

int Execute(x87_state& s, std::uint16_t opcode, void* memory, std::uint32_t* eflags,
            const ProcessorRules& rules, int mode, const x87_address* where) {
  if (opcode > 0x7FF) return X87_BAD_ARGUMENT;
  return Run(s, InstructionAt(opcode), opcode, memory, eflags, rules, mode, where);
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
