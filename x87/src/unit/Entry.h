#pragma once

// What x87_execute, x87_run and x87_hw_execute check before an instruction
// runs, in one order for all: the call's own arguments (the state's
// generation among them), then the processor's order, an opcode that is no
// instruction on the unit's generation (#UD) before an exception pending
// for a waiting instruction (#MF).
#include <cstdint>

#include "unit/InstructionTable.h"
#include "x87/x87.h"

namespace x87::unit {

// An exception pending, as the processor finds it: an unmasked flag
// raised, whatever ES says.
bool Pending(const x87_state& s);

// X87_OK when the instruction may run; else what the call returns, nothing
// touched. The first for a decoded entry, the second from the opcode.
int Refusal(const x87_state& s, const Instruction& is, const void* memory,
            const std::uint32_t* eflags);
int Refusal(const x87_state& s, std::uint16_t opcode, const void* memory,
            const std::uint32_t* eflags);

}  // namespace x87::unit
