#include "unit/Entry.h"

#include "x87/ControlWord.h"
#include "x87/X87Flags.h"

namespace x87::unit {

bool Pending(const x87_state& s) {
  return !ControlWord(s.control).Unmasked(X87Flags::FromBits(s.status)).None();
}

// A state of another version is refused first: its fields may be
// anywhere. A memory form (whether an instruction or not) needs `memory`,
// as does fnstsw ax, which the unit writes there; fcmov, fcomi and fucomi
// need `eflags`. A generation of 0 is the newest, as x87_init's.
int Refusal(const x87_state& s, const Instruction& is, const void* memory,
            const std::uint32_t* eflags) {
  if (s.version != X87_STATE_VERSION) return X87_BAD_ARGUMENT;
  const x87_instruction_info& info = is.info;
  const bool usesMemory = info.operands == X87_OPERANDS_MEMORY || info.operands == X87_OPERANDS_AX;
  const bool usesEflags = (info.flags & (X87_READS_EFLAGS | X87_WRITES_EFLAGS)) != 0;
  if ((memory == nullptr && usesMemory) || (eflags == nullptr && usesEflags))
    return X87_BAD_ARGUMENT;
  const int generation = s.generation == 0 ? X87_GENERATION_SSE3 : s.generation;
  if (generation < X87_GENERATION_387 || generation > X87_GENERATION_SSE3) return X87_BAD_ARGUMENT;
  if (info.kind == X87_KIND_UNDEFINED || info.generation > generation) return X87_UNDEFINED;
  if (info.kind == X87_KIND_WAITING && Pending(s)) return X87_FAULT;
  return X87_OK;
}

int Refusal(const x87_state& s, std::uint16_t opcode, const void* memory,
            const std::uint32_t* eflags) {
  if (opcode > 0x7FF) return X87_BAD_ARGUMENT;
  return Refusal(s, InstructionAt(opcode), memory, eflags);
}

}  // namespace x87::unit
