#include "unit/Entry.h"

#include "x87/ControlWord.h"
#include "x87/X87Flags.h"

namespace x87::unit {
namespace {

// A memory form (the mod field below 3), and fnstsw ax, which the unit
// writes where the memory operand would be.
bool UsesMemory(Opcode op) { return !op.OnRegister() || (op.group == 7 && op.modrm == 0xE0); }

// fcmovcc, which reads EFLAGS; fcomi, fucomi and their popping forms, which
// write it.
bool UsesEflags(Opcode op) {
  if (!op.OnRegister()) return false;
  const bool compareToEflags = op.modrm >= 0xE8 && op.modrm <= 0xF7;
  switch (op.group) {
    case 2:
      return op.modrm <= 0xDF;
    case 3:
      return op.modrm <= 0xDF || compareToEflags;
    case 7:
      return compareToEflags;
    default:
      return false;
  }
}

}  // namespace

bool Pending(const x87_state& s) {
  return !ControlWord(s.control).Unmasked(X87Flags::FromBits(s.status)).None();
}

int Refusal(const x87_state& s, std::uint16_t opcode, const void* memory,
            const std::uint32_t* eflags) {
  if (opcode > 0x7FF) return X87_BAD_ARGUMENT;
  const Opcode op = Opcode::Of(opcode);
  if ((memory == nullptr && UsesMemory(op)) || (eflags == nullptr && UsesEflags(op)))
    return X87_BAD_ARGUMENT;
  const Kind kind = KindOf(op);
  if (kind == Kind::None) return X87_UNSUPPORTED;
  if (kind != Kind::NoWait && Pending(s)) return X87_FAULT;
  return kind == Kind::Transcendental ? X87_UNSUPPORTED : X87_OK;
}

}  // namespace x87::unit
