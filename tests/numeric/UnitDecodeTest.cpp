// An instruction decoded once (x87_decode) and run from its decoded form
// (x87_run) against x87_execute, which decodes and runs in one: the same
// result, state, memory and EFLAGS for every one of the 2048 opcodes from
// states of every kind; and what the decoded form tells, checked against
// what running the instruction does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/SameState.h"
#include "x87/x87.h"

namespace {

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

x87_state Run(x87_state s, std::initializer_list<std::uint16_t> opcodes) {
  for (const std::uint16_t opcode : opcodes)
    EXPECT_EQ(x87_execute(&s, opcode, nullptr, nullptr), X87_OK);
  return s;
}

x87_state Initialised(int generation) {
  x87_state s{};
  EXPECT_EQ(x87_init_generation(&s, generation), X87_OK);
  return s;
}

struct Start {
  const char* what;
  x87_state state;
};

// fld1 and fldpi (ST(0) = pi, ST(1) = 1) on a unit of `generation`, the
// words then changed as given.
x87_state OneAndPi(int generation, std::uint16_t control = 0x037F, std::uint16_t raised = 0) {
  x87_state s = Run(Initialised(generation), {0x1E8, 0x1EB});
  s.control = control;
  s.status = static_cast<std::uint16_t>(s.status | raised);
  return s;
}

// States that take each instruction down a different path: an empty and a
// full stack (stack faults), an exception pending (#MF), every exception
// unmasked (the unmasked responses), the condition codes set (which each
// instruction leaves or clears), the older generations (#UD), and a state
// filled in field by field, generation 0.
std::vector<Start> MakeStarts() {
  x87_state zeroed{};
  zeroed.version = X87_STATE_VERSION;
  zeroed.tag = 0x0FFF;
  zeroed.status = 0x3000;
  zeroed.registers[6] = {0x8000000000000000ULL, 0x3FFF};
  zeroed.registers[7] = {0xC000000000000000ULL, 0x4000};
  return {
      {"fninit", Initialised(X87_GENERATION_SSE3)},
      {"1 and pi", OneAndPi(X87_GENERATION_SSE3)},
      {"full", Run(Initialised(X87_GENERATION_SSE3),
                   {0x1E8, 0x1E9, 0x1EA, 0x1EB, 0x1EC, 0x1ED, 0x1EE, 0x1E8})},
      {"ZE pending", OneAndPi(X87_GENERATION_SSE3, 0x037B, 0x0004)},
      {"every exception unmasked", OneAndPi(X87_GENERATION_SSE3, 0x0340)},
      {"condition codes set", OneAndPi(X87_GENERATION_SSE3, 0x037F, 0x4700)},
      {"387", OneAndPi(X87_GENERATION_387)},
      {"Pentium, ZE pending", OneAndPi(X87_GENERATION_PENTIUM, 0x037B, 0x0004)},
      {"P6", OneAndPi(X87_GENERATION_P6)},
      {"generation 0", zeroed},
  };
}
const std::vector<Start>& Starts() {
  static const std::vector<Start> starts = MakeStarts();
  return starts;
}

// A memory operand's bytes: the image of 1 and pi, its flags clear (what
// fldenv and frstor load), then a pattern.
struct Operand {
  std::uint8_t bytes[128];
  Operand() {
    static const Operand first(OneAndPi(X87_GENERATION_SSE3));
    std::memcpy(bytes, first.bytes, sizeof bytes);
  }
  explicit Operand(const x87_state& image) {
    std::memset(bytes, 0x5A, sizeof bytes);
    x87_state_to_fsave(&image, bytes);
  }
};

TEST(UnitDecode, RunningTheDecodedFormIsExecuteOnEveryOpcode) {
  long compared = 0;
  for (const Start& start : Starts())
    for (unsigned opcode = 0; opcode < 0x800; ++opcode)
      for (const int mode :
           {X87_MODE_PROTECTED_32, X87_MODE_PROTECTED_16, X87_MODE_REAL_32, X87_MODE_REAL_16}) {
        const auto op = static_cast<std::uint16_t>(opcode);
        x87_decoded d;
        ASSERT_EQ(x87_decode(op, mode, &d), X87_OK) << Hex(opcode);
        // EFLAGS clear and all set (fcmov's conditions false, then true),
        // and both pointers NULL (the refusals).
        for (const int pass : {0, 1, 2}) {
          SCOPED_TRACE(std::string(start.what) + ", " + Hex(opcode) + " (" +
                       x87_instruction(op)->mnemonic + "), mode " + std::to_string(mode) +
                       ", pass " + std::to_string(pass));
          const bool given = pass != 2;
          Operand executed, ran;
          std::uint32_t executedFlags = pass == 1 ? 0x8D5U : 0U, ranFlags = executedFlags;
          x87_state byExecute = start.state, byRun = start.state;
          const x87_address where{0x401000 + opcode, 0x8000, 0x23, 0x2B};
          const int expected =
              x87_execute_at(&byExecute, op, mode, given ? executed.bytes : nullptr,
                             given ? &executedFlags : nullptr, &where);
          const int result = x87_run(&byRun, &d, given ? ran.bytes : nullptr,
                                     given ? &ranFlags : nullptr, &where);
          ASSERT_EQ(result, expected);
          ASSERT_TRUE(SameState(byRun, byExecute));
          ASSERT_EQ(std::memcmp(ran.bytes, executed.bytes, sizeof ran.bytes), 0);
          ASSERT_EQ(ranFlags, executedFlags);
          ++compared;
        }
      }
  EXPECT_GT(compared, 0);
}

// A waiting instruction, and no other, returns X87_FAULT with an exception
// pending; where nothing is pending, it runs.
TEST(UnitDecode, WaitsIsWhetherAPendingExceptionFaultsIt) {
  const x87_state pending = OneAndPi(X87_GENERATION_SSE3, 0x037B, 0x0004);
  for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
    const auto op = static_cast<std::uint16_t>(opcode);
    x87_decoded d;
    ASSERT_EQ(x87_decode(op, X87_MODE_PROTECTED_32, &d), X87_OK);
    if (d.instruction->kind == X87_KIND_UNDEFINED) {
      EXPECT_EQ(d.waits, 0) << Hex(opcode);
      continue;
    }
    Operand memory;
    std::uint32_t eflags = 0;
    x87_state s = pending;
    EXPECT_EQ(x87_run(&s, &d, memory.bytes, &eflags, nullptr) == X87_FAULT, d.waits == 1)
        << Hex(opcode) << " " << d.instruction->mnemonic;
  }
}

// can_fault 0: no run from any of the states raises a flag that was clear
// (fldenv and frstor load an image with none). can_fault 1: some state
// makes it raise one, a stack fault if nothing else.
TEST(UnitDecode, CanFaultIsWhetherRunningItCanRaiseAFlag) {
  for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
    const auto op = static_cast<std::uint16_t>(opcode);
    x87_decoded d;
    ASSERT_EQ(x87_decode(op, X87_MODE_PROTECTED_32, &d), X87_OK);
    if (d.instruction->kind == X87_KIND_UNDEFINED) {
      EXPECT_EQ(d.can_fault, 0) << Hex(opcode);
      continue;
    }
    bool raised = false;
    for (const Start& start : Starts())
      for (const std::uint32_t flags : {0U, 0x8D5U}) {
        Operand memory;
        std::uint32_t eflags = flags;
        x87_state s = start.state;
        if (x87_run(&s, &d, memory.bytes, &eflags, nullptr) != X87_OK) continue;
        const unsigned added = s.status & ~start.state.status & 0x3FU;
        if (added == 0) continue;
        raised = true;
        EXPECT_EQ(d.can_fault, 1) << Hex(opcode) << " " << d.instruction->mnemonic << " raised "
                                  << Hex(added) << " from " << start.what;
      }
    // D9 D8+i raises on some processors, not on the one x87_run follows.
    const bool raisesElsewhere = opcode >= 0x1D8 && opcode <= 0x1DF;
    if (d.can_fault == 1 && !raisesElsewhere) {
      EXPECT_TRUE(raised) << Hex(opcode) << " " << d.instruction->mnemonic
                          << ": no state raised a flag";
    }
  }
}

// The direction and size: a read leaves the operand as it was, a write
// changes nothing past the size the mode gives, and writes something in
// it from some state.
TEST(UnitDecode, TheOperandIsReadOrWrittenAsDecoded) {
  for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
    const auto op = static_cast<std::uint16_t>(opcode);
    x87_decoded d;
    ASSERT_EQ(x87_decode(op, X87_MODE_PROTECTED_32, &d), X87_OK);
    if (d.instruction->kind == X87_KIND_UNDEFINED) continue;
    EXPECT_NE(d.memory_access, X87_READS | X87_WRITES) << Hex(opcode);
    EXPECT_EQ(d.memory_access == 0, d.memory_bytes == 0) << Hex(opcode);
    bool wrote = false;
    for (const Start& start : Starts()) {
      const Operand before;
      Operand memory;
      std::uint32_t eflags = 0;
      x87_state s = start.state;
      if (x87_run(&s, &d, memory.bytes, &eflags, nullptr) != X87_OK) continue;
      const std::size_t bytes = (d.memory_access & X87_WRITES) != 0 ? d.memory_bytes : 0;
      EXPECT_EQ(
          std::memcmp(memory.bytes + bytes, before.bytes + bytes, sizeof before.bytes - bytes), 0)
          << Hex(opcode) << " " << d.instruction->mnemonic << " from " << start.what;
      wrote = wrote || std::memcmp(memory.bytes, before.bytes, bytes) != 0;
    }
    if ((d.memory_access & X87_WRITES) != 0) {
      EXPECT_TRUE(wrote) << Hex(opcode) << " " << d.instruction->mnemonic;
    }
  }
}

// The environment and state images by operand size; every other operand
// the same in each mode.
TEST(UnitDecode, TheImagesSizesFollowTheMode) {
  const struct {
    std::uint16_t opcode;
    const char* what;
    int bytes[4];  // X87_MODE_PROTECTED_32, _PROTECTED_16, REAL_32, REAL_16
  } cases[] = {
      {0x126, "fldenv", {28, 14, 28, 14}},     {0x136, "fnstenv", {28, 14, 28, 14}},
      {0x526, "frstor", {108, 94, 108, 94}},   {0x536, "fnsave", {108, 94, 108, 94}},
      {0x506, "fld m64", {8, 8, 8, 8}},        {0x12E, "fldcw", {2, 2, 2, 2}},
      {0x7E0, "fnstsw ax", {2, 2, 2, 2}},      {0x32E, "fld m80", {10, 10, 10, 10}},
      {0x0C1, "fadd st, st(1)", {0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    for (int mode = 0; mode < 4; ++mode) {
      x87_decoded d;
      ASSERT_EQ(x87_decode(c.opcode, mode, &d), X87_OK);
      EXPECT_EQ(d.memory_bytes, c.bytes[mode]) << c.what << ", mode " << mode;
      EXPECT_EQ(d.mode, mode) << c.what;
    }
}

TEST(UnitDecode, AnOpcodeAbove11BitsOrNoModeIsRefusedWithNothingFilled) {
  const struct {
    std::uint16_t opcode;
    int mode;
    const char* what;
  } cases[] = {
      {0x800, X87_MODE_PROTECTED_32, "opcode 0800"},
      {0xFFFF, X87_MODE_PROTECTED_32, "opcode FFFF"},
      {0x1E8, -1, "mode -1"},
      {0x1E8, 4, "mode 4"},
  };
  for (const auto& c : cases) {
    x87_decoded d, untouched;
    std::memset(&d, 0xA5, sizeof d);
    std::memcpy(&untouched, &d, sizeof d);
    EXPECT_EQ(x87_decode(c.opcode, c.mode, &d), X87_BAD_ARGUMENT) << c.what;
    EXPECT_EQ(std::memcmp(&d, &untouched, sizeof d), 0) << c.what;
  }
  EXPECT_EQ(x87_decode(0x1E8, X87_MODE_PROTECTED_32, nullptr), X87_BAD_ARGUMENT);
}

// One decoded form runs again and again: fld1 three times is three ones on
// the stack, whatever ran in between.
TEST(UnitDecode, OneDecodedFormRunsManyTimes) {
  x87_decoded load, add;
  ASSERT_EQ(x87_decode(0x1E8, X87_MODE_PROTECTED_32, &load), X87_OK);
  ASSERT_EQ(x87_decode(0x6C1, X87_MODE_PROTECTED_32, &add), X87_OK);  // faddp st(1), st
  EXPECT_STREQ(add.instruction->mnemonic, "faddp");
  x87_state s;
  x87_init(&s);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(x87_run(&s, &load, nullptr, nullptr, nullptr), X87_OK);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(x87_run(&s, &add, nullptr, nullptr, nullptr), X87_OK);
  const x87_f80 top = s.registers[(s.status >> 11) & 7];
  EXPECT_EQ(top.sign_exponent, 0x4000);
  EXPECT_EQ(top.significand, 0xC000000000000000ULL) << "1 + 1 + 1 is 3";
  EXPECT_EQ((s.status >> 11) & 7, 7);
  EXPECT_EQ(s.last_opcode, 0x6C1);
}

}  // namespace
