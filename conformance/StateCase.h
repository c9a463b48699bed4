#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "x87/X87Engine.h"
#include "conformance/ZeroState.h"
#include "x87/x87.h"

namespace conformance {

// A whole-unit case: one instruction from a whole state, the state, memory
// operand and EFLAGS after it. One line of a case table:
//   unit INSN MEM EFLAGS CW SW TW FOP R0 .. R7 -> RESULT MEM EFLAGS CW SW TW FOP R0 .. R7
// INSN is the first byte and the ModR/M byte in hex ("DEC1"; a memory
// form's mod and r/m bits are the caller's addressing, which the unit does
// not see); MEM the operand's bytes in memory order, as many as the
// instruction reads or writes ("-" for none; fnstsw ax writes AX there);
// EFLAGS, CW, SW, TW (the full tag word) and FOP four hex digits; R0 to R7
// the physical registers. RESULT is "ok", "fault" (a waiting instruction
// with an exception pending) or "unsupported". After "->" a field may be
// "=", unchanged from before.
struct UnitSide {
  x87_state state = ZeroState();
  std::vector<std::uint8_t> memory;
  std::uint32_t eflags = 0;
};

struct StateCase {
  std::uint16_t opcode = 0;  // the 11 bits FOP holds
  UnitSide before;
  int result = X87_OK;
  UnitSide after;
  bool expected = true;  // false for a line of the state before alone
};

// Whether a line holds a whole-unit case rather than a value case.
bool IsStateCase(std::string_view line);
// Throws CaseSyntaxError naming the fault. A line may end after R7, its
// state after left for numeric-cases-generate --complete to write.
StateCase ParseStateCase(std::string_view line);
// The line, with "=" for what the instruction left unchanged; a case
// without its state after ends after R7.
std::string FormatStateCase(const StateCase& c);

// A side's fields as a line writes them, MEM to R7.
std::vector<std::string> SideFields(const UnitSide& side);
// The instruction as a line writes it: "D9E8".
std::string InstructionText(std::uint16_t opcode);
// The result's name: "ok", "fault" or "unsupported".
std::string_view ResultName(int result);

// The bytes of an instruction's memory operand; 0 for none.
int OperandBytes(std::uint16_t opcode);

// A unit to run cases on: x87_execute, or x87_hw_execute on the host.
using UnitExecute = int (*)(x87_state*, std::uint16_t, void*, std::uint32_t*);
// The unit an engine stands for; nullptr where it has none.
UnitExecute UnitOf(const x87::X87Engine& engine);

// The case's instruction run on `unit` from its state before, as frstor
// would load it (only empty or not taken from its tags; ES and B from the
// flags and masks);
// `result` and `after` as the unit leaves them.
StateCase Run(const StateCase& c, UnitExecute unit);
// One field of the state after that differs (named as in kStateFields),
// as each side gives it, and how it differs (see DetailKind): "C1,PE" for
// SW, "last-place" for a register, "fault" for the result.
struct FieldDifference {
  std::string field;
  std::string expected, got;
  std::string detail;
  std::uint32_t parts = 0;  // a word's differing parts (DifferingParts)
};
// The fields of `got` that differ from `expected`, in the line's order;
// none when the two agree.
std::vector<FieldDifference> StateDifferences(const StateCase& expected, const StateCase& got);
// Which fields of `got` differ from `expected` ("SW 3800, R3 ..."): each
// with what `got` holds; empty when none does.
std::string StateDifference(const StateCase& expected, const StateCase& got);

}  // namespace conformance
