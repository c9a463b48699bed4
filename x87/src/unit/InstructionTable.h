#pragma once

// The unit's one table of instructions: for each 11-bit opcode (FOP's
// form: the first byte's low three bits, then the ModR/M byte) what
// x87_instruction tells of it and what the unit does with it, the handler
// and the operation decoded once for it.
#include <cstdint>

#include "x87/x87.h"

namespace x87 {
struct ProcessorRules;
}

namespace x87::unit {

class Unit;
struct Operation;
using Handler = void (*)(Unit&, const Operation&);
// An instruction's common case specialised for its opcode (Direct.h): true
// when it ran, false, nothing touched, where the handler must.
using Direct = bool (*)(x87_state& s, void* memory, const ProcessorRules& rules);
// Run for one entry of the table, its checks and handler inlined into it.
// No mode: no entry with a runner lays out an image by it, and six
// arguments go in registers, so that x87_execute jumps to the runner.
using Runner = int (*)(x87_state& s, std::uint16_t opcode, void* memory, std::uint32_t* eflags,
                       const ProcessorRules& rules, const x87_address* where);

// The numeric formats of memory operands.
enum class Format { Float32, Float64, Int16, Int32, Int64 };

// ST(0) with the other operand (a register or memory), in the order the
// result takes them.
enum class Arithmetic { Add, Multiply, TopMinusOther, OtherMinusTop, TopOverOther, OtherOverTop };
enum class Ordering { Ordered, Unordered };
// fcmov's conditions on EFLAGS, and their negations.
enum class Condition { Below, Equal, BelowOrEqual, Unordered };

struct Instruction {
  x87_instruction_info info;
  Handler handler = nullptr;  // none where the unit runs nothing: #UD
  Direct direct = nullptr;    // tried before the handler where there is one
  Runner run = nullptr;       // Run's own for compiled code's common instructions
  Format format = Format::Float32;
  Arithmetic arithmetic = Arithmetic::Add;
  Ordering ordering = Ordering::Ordered;
  Condition condition = Condition::Below;
  bool negated = false;    // fcmovnb and its kin
  bool truncates = false;  // fisttp
  bool withSt1 = false;    // fcompp, fucompp: ST(1) whatever the rm field
  int pops = 0;
  int constant = 0;  // fld1 to fldz, in that order

  // What `info.operands` says of the destination.
  constexpr bool IntoOther() const { return info.operands == X87_OPERANDS_STI_ST0; }
  constexpr bool WritesOpcode() const {
    return info.kind != X87_KIND_UNDEFINED && (info.flags & X87_KEEPS_OPCODE) == 0;
  }
};

// The opcode's fields, for the host's runner, which re-runs control
// instructions by them.
struct Opcode {
  unsigned group;
  unsigned modrm;
  static Opcode Of(std::uint16_t opcode) { return {(opcode >> 8) & 7U, opcode & 0xFFU}; }
  bool OnRegister() const { return modrm >= 0xC0; }
  unsigned Reg() const { return (modrm >> 3) & 7U; }
};

const Instruction& InstructionAt(std::uint16_t opcode11);

}  // namespace x87::unit
