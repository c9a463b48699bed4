#pragma once

// x87 instructions run on the machine's own unit from their machine code:
// a state loaded by frstor, the instructions, the state saved by fnsave.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace unit_testing {

// EFLAGS' CF, PF, AF, ZF, SF and OF.
inline constexpr std::uint32_t kArithmeticFlags = 0x8D5;

// Memory operands: one slot an instruction, each as large as a saved state.
inline constexpr std::size_t kSlotBytes = 128;
inline constexpr std::size_t kSlots = 4;

struct Sequence {
  std::vector<std::uint16_t> opcodes;  // as FOP holds them; memory forms address their slot
  bool waitAfter = false;              // an fwait after the last
};

struct HardwareRun {
  bool faulted = false;      // #MF (SIGFPE) before an instruction
  bool illegal = false;      // #UD (SIGILL) instead: no instruction
  bool memoryFault = false;  // SIGSEGV instead: an operand beyond the memory given
  std::size_t faultAt = 0;   // its index; the fwait's is opcodes.size()
};

// Runs `sequence` from the state `before` (a 108-byte fnsave image) with
// memory operands in `memory` (kSlots slots of kSlotBytes) and EFLAGS'
// arithmetic flags from `eflags`; `after` and `eflags` then hold what the
// unit left, unless it faulted (#MF), found no instruction (#UD) or
// touched memory it may not.
HardwareRun RunOnHardware(const Sequence& sequence, const std::uint8_t* before,
                          std::uint8_t* memory, std::uint8_t* after, std::uint32_t& eflags);

// Where RunOnHardware puts each instruction of `sequence`: the address of
// its first byte, the same in every run of it.
std::vector<std::uintptr_t> InstructionAddresses(const Sequence& sequence);

// The ModR/M byte a memory form of `reg` takes: [esi or rsi + disp32].
constexpr std::uint8_t MemoryModRm(unsigned reg) {
  return static_cast<std::uint8_t>(0x80U | reg << 3 | 6U);
}

}  // namespace unit_testing
