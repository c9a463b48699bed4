#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conformance/StateCase.h"
#include "conformance/ZeroState.h"
#include "x87/x87.h"

namespace conformance {

// A whole-unit case as plain bits, for the runner's common case: read from
// its line without allocating, run, and its state after compared with the
// unit's as StateDifferences compares them. The text (StateCase, its
// fields) is built only for a mismatch.
struct UnitSideBits {
  x87_state state = ZeroState();
  std::array<std::uint8_t, 128> memory{};  // the operand's first, the rest 0
  std::uint32_t eflags = 0;
};

struct StateCaseBits {
  std::uint16_t opcode = 0;
  std::size_t memoryBytes = 0;  // the operand's
  UnitSideBits before;
  int result = X87_OK;
  UnitSideBits after;
};

// What a unit gave on a case.
struct UnitOutcome {
  int result = X87_OK;
  UnitSideBits after;
};

// The case a line holds ("=" after "->" taken from the state before);
// false for any line it cannot read so, which ParseStateCase then reads or
// says what is wrong with. Whatever it reads, ParseStateCase reads alike.
bool ReadStateCaseBits(std::string_view line, StateCaseBits& c);
// A parsed case's bits.
StateCaseBits BitsOf(const StateCase& c);

// The case's instruction run on `unit` from its state before, as frstor
// would load it (only empty or not taken from its tags; ES and B from the
// flags and masks).
UnitOutcome RunBits(const StateCaseBits& c, UnitExecute unit);
// Whether the unit's outcome is the case's: no field StateDifferences
// would name differs.
bool Agrees(const StateCaseBits& c, const UnitOutcome& outcome);
// `c` with `outcome` as its result and state after.
StateCase WithOutcome(const StateCase& c, const UnitOutcome& outcome);

}  // namespace conformance
