// An instruction decoded once and run many times: what an emulator's
// decoder asks of an opcode in a mode, and the table's entry it runs by.
#include "unit/InstructionTable.h"
#include "unit/Instructions.h"

using namespace x87::unit;

namespace {

// The environment and state images of 16-bit operand size are shorter:
// the pointers and the words in two bytes each, not four.
std::uint16_t OperandBytes(const x87_instruction_info& info, int mode) {
  const bool sixteen = mode == X87_MODE_PROTECTED_16 || mode == X87_MODE_REAL_16;
  if (sixteen && info.memory_format == X87_MEMORY_ENVIRONMENT) return 14;
  if (sixteen && info.memory_format == X87_MEMORY_STATE) return 94;
  return info.memory_bytes;
}

}  // namespace

extern "C" {

int x87_decode(uint16_t opcode, int mode, x87_decoded* d) {
  if (opcode > 0x7FF || mode < X87_MODE_PROTECTED_32 || mode > X87_MODE_REAL_16 || d == nullptr)
    return X87_BAD_ARGUMENT;
  const Instruction& is = InstructionAt(opcode);
  const x87_instruction_info& info = is.info;
  d->instruction = &info;
  d->opcode = opcode;
  d->mode = static_cast<uint8_t>(mode);
  d->memory_access = info.memory_access;
  d->memory_bytes = OperandBytes(info, mode);
  d->waits = info.kind == X87_KIND_WAITING;
  d->can_fault = info.kind != X87_KIND_UNDEFINED && (info.flags & X87_NO_EXCEPTIONS) == 0;
  d->unit_entry = &is;
  return X87_OK;
}

int x87_run(x87_state* s, const x87_decoded* d, void* memory, uint32_t* eflags,
            const x87_address* where) {
  return Run(*s, *static_cast<const Instruction*>(d->unit_entry), d->opcode, memory, eflags,
             x87::kAmdZen3, d->mode, where);
}

}  // extern "C"
