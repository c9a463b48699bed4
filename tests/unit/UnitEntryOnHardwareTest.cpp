// Every opcode from a state with an exception pending, on the processor and
// on both units: the processor takes #MF (SIGFPE) where the units return
// X87_FAULT, #UD (SIGILL) where they find no instruction (X87_UNDEFINED,
// #UD coming before #MF), and runs a no-wait instruction where they do
// (X87_OK). The units see the pending exception from the flags and masks
// alone, ES clear, as frstor sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "unit/HardwareSequence.h"
#include "x87/x87.h"
#include "x87/x87_host_unit.h"

namespace {

using unit_testing::kSlotBytes;
using unit_testing::kSlots;

const char* ResultName(int result) {
  static constexpr const char* kNames[] = {"ok", "fault", "unsupported", "bad argument",
                                           "undefined"};
  return result >= 0 && result < 5 ? kNames[result] : "?";
}

TEST(UnitEntryOnHardware, EveryOpcodeWithAnExceptionPending) {
  // ST(0) = 1, ST(1) = pi; ZE raised and unmasked, ES clear.
  x87_state pending;
  x87_init(&pending);
  x87_execute(&pending, 0x1EB, nullptr, nullptr);
  x87_execute(&pending, 0x1E8, nullptr, nullptr);
  pending.control = 0x037B;
  pending.status |= 0x0004;
  std::uint8_t image[108];
  x87_state_to_fsave(&pending, image);
  long checked = 0;
  for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
    const auto op = static_cast<std::uint16_t>(opcode);
    std::uint8_t memory[kSlots * kSlotBytes] = {};
    x87_state_to_fsave(&pending, memory);  // for frstor and fldenv to load
    std::uint32_t eflags = 0;
    x87_state model = pending, hardware = pending;
    const int byModel = x87_execute(&model, op, memory, &eflags);
    const int byHardware = x87_hw_execute(&hardware, op, memory, &eflags);
    unit_testing::Sequence sequence;
    const unsigned modrm = opcode & 0xFFU;
    sequence.opcodes.push_back(
        modrm >= 0xC0 ? op
                      : static_cast<std::uint16_t>((opcode & 0x700U) |
                                                   unit_testing::MemoryModRm((modrm >> 3) & 7U)));
    std::uint8_t after[108];
    const unit_testing::HardwareRun run =
        unit_testing::RunOnHardware(sequence, image, memory, after, eflags);
    const int byProcessor = run.illegal ? X87_UNDEFINED : run.faulted ? X87_FAULT : X87_OK;
    char name[8];
    std::snprintf(name, sizeof name, "%02X%02X", 0xD8U | (opcode >> 8), modrm);
    EXPECT_STREQ(ResultName(byModel), ResultName(byProcessor)) << name << " on the model";
    EXPECT_STREQ(ResultName(byHardware), ResultName(byProcessor)) << name << " on x87_hw_execute";
    ++checked;
  }
  EXPECT_EQ(checked, 0x800);
}

}  // namespace
