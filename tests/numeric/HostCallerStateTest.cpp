// The host's calls (x87_hardware.h) leave the caller's own state as they
// promise, whatever flags they raise themselves: the caller's control word,
// its exception flags, SF and an exception pending, and EFLAGS, its
// alignment check (AC) included, under which Linux raises SIGBUS on an
// unaligned access.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "x87/x87.h"
#include "x87/x87_hardware.h"
#include "x87/x87_host_unit.h"

namespace {

// Operands that make each call raise flags of its own.
const x87_f80 kOne = {0x8000000000000000ULL, 0x3FFF};
const x87_f80 kThree = {0xC000000000000000ULL, 0x4000};
const x87_f80 kZero = {0, 0};
const x87_f80 kMinusOne = {0x8000000000000000ULL, 0xBFFF};
const x87_f80 kHuge = {0x8000000000000000ULL, 0x7FFE};
const x87_f80 kSignallingNan = {0xA000000000000000ULL, 0x7FFF};

// What a call gives is kept here, so that it is not left out.
volatile std::uint64_t sink;

void Keep(x87_result r) { sink = r.significand ^ r.status; }
void Keep(x87_bits_result r) { sink = r.bits ^ r.status; }
void Keep(std::uint16_t status) { sink = status; }

// Memory operands from an odd address, where an access under AC would
// fault: the double 1.0 at unaligned + 1, until fnstenv writes there.
alignas(8) std::uint8_t unaligned[128] = {0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
// Initialised before AC is set: x87_init's stores, which the compiler may
// merge across the struct's fields, are not what this checks.
const x87_state initialState = [] {
  x87_state s;
  x87_init(&s);
  return s;
}();
x87_state unitState;
void Execute(std::uint16_t opcode) {
  unitState = initialState;
  std::uint32_t eflags = 0;
  sink = static_cast<std::uint64_t>(x87_hw_execute(&unitState, 0x1E8, nullptr, nullptr)) +
         static_cast<std::uint64_t>(x87_hw_execute(&unitState, opcode, unaligned + 1, &eflags));
}

const struct {
  const char* name;
  void (*call)();
} kCalls[] = {
    {"fadd", [] { Keep(x87_hw_fadd(kOne, kThree, 0x037F)); }},
    {"fsub", [] { Keep(x87_hw_fsub(kHuge, kMinusOne, 0x037F)); }},
    {"fmul", [] { Keep(x87_hw_fmul(kHuge, kHuge, 0x037F)); }},
    {"fdiv", [] { Keep(x87_hw_fdiv(kOne, kZero, 0x037F)); }},
    {"fprem", [] { Keep(x87_hw_fprem(kOne, kZero, 0x037F)); }},
    {"fprem1", [] { Keep(x87_hw_fprem1(kThree, kOne, 0x037F)); }},
    {"fscale", [] { Keep(x87_hw_fscale(kHuge, kThree, 0x037F)); }},
    {"fsqrt", [] { Keep(x87_hw_fsqrt(kMinusOne, 0x037F)); }},
    {"frndint", [] { Keep(x87_hw_frndint(kSignallingNan, 0x037F)); }},
    {"fabs", [] { Keep(x87_hw_fabs(kSignallingNan, 0x037F)); }},
    {"fchs", [] { Keep(x87_hw_fchs(kMinusOne, 0x037F)); }},
    {"fxtract",
     [] {
       x87_f80 significand;
       Keep(x87_hw_fxtract(kZero, 0x037F, &significand));
     }},
    {"fcom", [] { Keep(x87_hw_fcom(kSignallingNan, kOne, 0x037F)); }},
    {"fucom", [] { Keep(x87_hw_fucom(kSignallingNan, kOne, 0x037F)); }},
    {"fxam", [] { Keep(x87_hw_fxam(kMinusOne)); }},
    {"fist16", [] { Keep(x87_hw_fist16(kHuge, 0x037F)); }},
    {"fist32", [] { Keep(x87_hw_fist32(kHuge, 0x037F)); }},
    {"fist64", [] { Keep(x87_hw_fist64(kHuge, 0x037F)); }},
    {"fisttp16", [] { Keep(x87_hw_fisttp16(kHuge, 0x037F)); }},
    {"fisttp32", [] { Keep(x87_hw_fisttp32(kHuge, 0x037F)); }},
    {"fisttp64", [] { Keep(x87_hw_fisttp64(kHuge, 0x037F)); }},
    {"fst32", [] { Keep(x87_hw_fst32(kHuge, 0x037F)); }},
    {"fst64", [] { Keep(x87_hw_fst64(kHuge, 0x037F)); }},
    {"fld32", [] { Keep(x87_hw_fld32(0x7FA00000U, 0x037F)); }},
    {"fld64", [] { Keep(x87_hw_fld64(0x0000000000000001ULL, 0x037F)); }},
    {"fild16", [] { Keep(x87_hw_fild16(-3, 0x037F)); }},
    {"fild32", [] { Keep(x87_hw_fild32(-3, 0x037F)); }},
    {"fild64", [] { Keep(x87_hw_fild64(-3, 0x037F)); }},
    {"x87_hw_execute fld m64", [] { Execute(0x506); }},
    {"x87_hw_execute fdiv m64", [] { Execute(0x436); }},
    {"x87_hw_execute fcomi", [] { Execute(0x3F1); }},
    {"x87_hw_execute fnstenv", [] { Execute(0x136); }},
};

struct Words {
  std::uint16_t control, status;
};

// The caller's state: ZE raised by a division by zero and PE by 1/3, both
// masked, then `control` loaded (an exception it unmasks now pending); as
// the caller reads it back.
Words EnterCallerState(std::uint16_t control) {
  const std::uint16_t masked = 0x037F;
  const std::int16_t three = 3;
  Words words{};
  asm volatile(
      "fninit\n\tfldcw %[masked]\n\t"
      "fld1\n\tfldz\n\tfdivrp\n\tfstp %%st(0)\n\t"
      "fld1\n\tfidivs %[three]\n\tfstp %%st(0)\n\t"
      "fldcw %[control]\n\tfnstcw %[cw]\n\tfnstsw %[sw]"
      : [cw] "=m"(words.control), [sw] "=m"(words.status)
      : [masked] "m"(masked), [three] "m"(three), [control] "m"(control)
      : "st", "st(1)");
  return words;
}

// The caller's words as they are now; then the ABI's word, nothing raised.
Words LeaveCallerState() {
  const std::uint16_t standard = 0x037F;
  Words words{};
  asm volatile("fnstcw %[cw]\n\tfnstsw %[sw]\n\tfnclex\n\tfldcw %[standard]"
               : [cw] "=m"(words.control), [sw] "=m"(words.status)
               : [standard] "m"(standard));
  return words;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The flags, SF and ES; B with ES.
constexpr std::uint16_t kKept = 0x80FF;

TEST(HostCallerState, EachCallLeavesTheCallersWordFlagsAndPendingException) {
  // All masked, rounding toward zero at 24 bits; and ZE unmasked, pending.
  for (const std::uint16_t control : {0x0C7F, 0x0C7B})
    for (const auto& c : kCalls) {
      SCOPED_TRACE(std::string(c.name) + " under the caller's " + Hex(control));
      const Words before = EnterCallerState(control);
      c.call();
      const Words after = LeaveCallerState();
      ASSERT_EQ(before.status & 0x24, 0x24) << "the caller's ZE and PE are not raised";
      EXPECT_EQ(before.status & 0x0080, control == 0x0C7B ? 0x0080 : 0);
      EXPECT_EQ(Hex(after.control), Hex(before.control));
      EXPECT_EQ(Hex(after.status & kKept), Hex(before.status & kKept));
    }
}

// The same with nothing raised: the call's own flags are not left behind.
TEST(HostCallerState, EachCallLeavesNoFlagsOfItsOwn) {
  for (const auto& c : kCalls) {
    SCOPED_TRACE(c.name);
    const std::uint16_t control = 0x0C7F;
    asm volatile("fninit\n\tfldcw %0" : : "m"(control));
    c.call();
    const Words after = LeaveCallerState();
    EXPECT_EQ(Hex(after.control), Hex(0x0C7F | 0x40));
    EXPECT_EQ(Hex(after.status & kKept), Hex(0));
  }
}

// Not under AddressSanitizer, whose own stores to its shadow memory are
// unaligned and fault under AC wherever they are.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__x86_64__)
// Below the red zone, which the pushes would overwrite.
#define TEST_STACK_TOP "(%%rsp)"
#define TEST_STACK_DOWN "lea -128(%%rsp), %%rsp\n\t"
#define TEST_STACK_UP "lea 128(%%rsp), %%rsp\n\t"
#else
#define TEST_STACK_TOP "(%%esp)"
#define TEST_STACK_DOWN
#define TEST_STACK_UP
#endif

constexpr std::uintptr_t kAlignmentCheck = 0x40000;
constexpr std::uintptr_t kArithmeticFlags = 0x8D5;

// EFLAGS before and after `call` run with AC set; AC clear again after.
struct EflagsAround {
  std::uintptr_t before, after;
};
EflagsAround WithAlignmentCheck(void (*call)()) {
  EflagsAround around{};
  asm volatile(TEST_STACK_DOWN
               "pushf\n\t"
               "orl %[ac], " TEST_STACK_TOP
               "\n\t"
               "popf\n\t"
               "pushf\n\t"
               "pop %[before]\n\t" TEST_STACK_UP
               : [before] "=r"(around.before)
               : [ac] "i"(kAlignmentCheck)
               : "memory", "cc");
  call();
  asm volatile(TEST_STACK_DOWN
               "pushf\n\t"
               "pop %[after]\n\t"
               "pushf\n\t"
               "andl %[notAc], " TEST_STACK_TOP
               "\n\t"
               "popf\n\t" TEST_STACK_UP
               : [after] "=r"(around.after)
               : [notAc] "i"(static_cast<int>(~kAlignmentCheck))
               : "memory", "cc");
  return around;
}

TEST(HostCallerState, EachCallLeavesEflagsAndItsAlignmentCheck) {
  for (const auto& c : kCalls) {
    SCOPED_TRACE(c.name);
    const EflagsAround eflags = WithAlignmentCheck(c.call);
    ASSERT_NE(eflags.before & kAlignmentCheck, 0U) << "AC could not be set";
    EXPECT_NE(eflags.after & kAlignmentCheck, 0U) << "AC cleared";
    EXPECT_EQ((eflags.before ^ eflags.after) & ~kArithmeticFlags, 0U);
  }
}
#endif

}  // namespace
