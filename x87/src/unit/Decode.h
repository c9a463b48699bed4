#pragma once

// What an opcode is: no x87 instruction (the processor's #UD, which comes
// before any #MF), a transcendental (which waits, and which the unit leaves
// to the processor), a control instruction that runs whatever is pending,
// one that waits for it but leaves FOP, or an ordinary one.
#include <cstdint>

namespace x87::unit {

enum class Kind { None, Transcendental, NoWait, Control, Ordinary };

// The opcode as FOP holds it: the group (the first byte's low three bits)
// and the ModR/M byte.
struct Opcode {
  unsigned group;
  unsigned modrm;
  static Opcode Of(std::uint16_t opcode) { return {(opcode >> 8) & 7U, opcode & 0xFFU}; }
  bool OnRegister() const { return modrm >= 0xC0; }
  unsigned Reg() const { return (modrm >> 3) & 7U; }
  int Rm() const { return static_cast<int>(modrm & 7U); }
};

Kind KindOf(Opcode op);

}  // namespace x87::unit
