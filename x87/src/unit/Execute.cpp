// One instruction from its opcode, once the checks of Entry.h let it run:
// the table's handler, given what the table decoded for it.
#include "unit/Entry.h"
#include "unit/Images.h"
#include "unit/InstructionTable.h"
#include "unit/Instructions.h"

using namespace x87::unit;

namespace x87::unit {

namespace {

// FCS:FIP for every instruction that sets FOP, FDS:FDP for its memory
// operand, as this processor records them.
void Record(x87_state& s, const Instruction& is, const x87_address& where,
            const ProcessorRules& rules) {
  s.instruction_pointer = where.instruction;
  s.instruction_selector = where.code_selector;
  if (is.info.operands == X87_OPERANDS_MEMORY) {
    s.data_pointer = where.data;
    s.data_selector = where.data_selector;
  } else if (!rules.registerFormKeepsDataPointer) {
    s.data_pointer = 0;
    s.data_selector = 0;
  }
}

}  // namespace

// The checks, the table and the state's words inline here: each call runs
// them.
int RunEntry(x87_state& s, const Instruction& is, std::uint16_t opcode, void* memory,
             std::uint32_t* eflags, const ProcessorRules& rules, int mode,
             const x87_address* where) {
  const int refusal = Refusal(s, is, memory, eflags);
  if (refusal != X87_OK) return refusal;
  if (is.WritesOpcode()) {
    s.last_opcode = opcode;
    if (where != nullptr) Record(s, is, *where, rules);
  }
  if (is.direct != nullptr && is.direct(s, memory, rules)) return X87_OK;
  Unit u(s, rules);
  const Operation o{is, static_cast<int>(opcode & 7U), Memory(memory), eflags, mode};
  is.handler(u, o);
  return X87_OK;
}

namespace {

// The instructions the table has no specialised runner for, in one copy.
[[gnu::noinline]] X87_UNIT_HOT int RunAnyEntry(x87_state& s, const Instruction& is,
                                               std::uint16_t opcode, void* memory,
                                               std::uint32_t* eflags, const ProcessorRules& rules,
                                               int mode, const x87_address* where) {
  return RunEntry(s, is, opcode, memory, eflags, rules, mode, where);
}

}  // namespace

int Run(x87_state& s, const Instruction& is, std::uint16_t opcode, void* memory,
        std::uint32_t* eflags, const ProcessorRules& rules, int mode, const x87_address* where) {
  if (is.run != nullptr) return is.run(s, opcode, memory, eflags, rules, where);
  return RunAnyEntry(s, is, opcode, memory, eflags, rules, mode, where);
}

int Execute(x87_state& s, std::uint16_t opcode, void* memory, std::uint32_t* eflags,
            const ProcessorRules& rules, int mode, const x87_address* where) {
  if (opcode > 0x7FF || !KnownMode(mode)) return X87_BAD_ARGUMENT;
  return Run(s, InstructionAt(opcode), opcode, memory, eflags, rules, mode, where);
}

}  // namespace x87::unit

extern "C" {

int x87_wait(const x87_state* s) {
  if (s->version != X87_STATE_VERSION) return X87_BAD_ARGUMENT;
  return Pending(*s) ? X87_FAULT : X87_OK;
}

X87_UNIT_HOT int x87_execute(x87_state* s, uint16_t opcode, void* memory, uint32_t* eflags) {
  return Execute(*s, opcode, memory, eflags, x87::kAmdZen3);
}

int x87_execute_at(x87_state* s, uint16_t opcode, int mode, void* memory, uint32_t* eflags,
                   const x87_address* where) {
  return Execute(*s, opcode, memory, eflags, x87::kAmdZen3, mode, where);
}

const x87_instruction_info* x87_instruction(uint16_t opcode) {
  return opcode > 0x7FF ? nullptr : &InstructionAt(opcode).info;
}

}  // extern "C"
