// What the whole unit refuses before it runs an instruction, on the model
// (x87_execute) and, where the host has an x87, on the host's unit
// (x87_hw_execute) alike: the call's own bad arguments, and an exception
// pending as the processor finds it, from the flags and masks whatever ES
// says. A refused call leaves the state, the memory and EFLAGS byte for byte
// as they were; the host's unit must never take #MF (SIGFPE) instead.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "x87/x87.h"
#if defined(X87_HOST_UNIT)
#include "x87/x87_host_unit.h"
#endif

namespace {

using Execute = int (*)(x87_state*, uint16_t, void*, uint32_t*);

struct Unit {
  const char* name;
  Execute execute;
};

std::vector<Unit> Units() {
  std::vector<Unit> units = {{"model", x87_execute}};
#if defined(X87_HOST_UNIT)
  units.push_back({"hardware", x87_hw_execute});
#endif
  return units;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// fld1 and fldpi from fninit's state (ST(0) = pi, ST(1) = 1), then the
// given words: `status` replaces the flags and ES, TOP kept. Padding bytes
// are set too, so that an unchanged state is unchanged byte for byte.
x87_state Loaded(std::uint16_t control, std::uint16_t status) {
  x87_state s;
  std::memset(&s, 0xA5, sizeof s);
  x87_init(&s);
  x87_execute(&s, 0x1E8, nullptr, nullptr);
  x87_execute(&s, 0x1EB, nullptr, nullptr);
  s.control = control;
  s.status = static_cast<std::uint16_t>((s.status & 0x3800) | status);
  return s;
}

// Memory and EFLAGS as a call finds them, each a pattern to see unchanged.
struct Surroundings {
  std::uint8_t memory[128];
  std::uint32_t eflags = 0x8D5;  // every arithmetic flag set: fcmov's conditions all hold
  Surroundings() { std::memset(memory, 0x5A, sizeof memory); }
};

void ExpectUnchanged(const x87_state& before, const x87_state& after, const Surroundings& was,
                     const Surroundings& is) {
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "state changed";
  EXPECT_EQ(std::memcmp(was.memory, is.memory, sizeof was.memory), 0) << "memory changed";
  EXPECT_EQ(was.eflags, is.eflags) << "EFLAGS changed";
}

TEST(UnitEntry, BadArgumentsAreRefusedWithNothingChanged) {
  enum Pointer { Memory, Eflags, Both };
  const struct {
    std::uint16_t opcode;
    Pointer null;  // the pointer passed as NULL, the other given
    const char* what;
  } cases[] = {
      {0x0D06, Both, "above 11 bits (not DD 06, fld m64)"},
      {0x08E8, Both, "above 11 bits (not D8 E8, fsubr)"},
      {0xFFFF, Both, "all 16 bits"},
      {0x0106, Memory, "fld m32, mod 0"},
      {0x0446, Memory, "fadd m64, mod 1"},
      {0x0786, Memory, "fild m16, mod 2"},
      {0x053E, Memory, "fnstsw m16, no-wait"},
      {0x013E, Memory, "fnstcw, no-wait"},
      {0x0536, Memory, "fnsave"},
      {0x0526, Memory, "frstor"},
      {0x07E0, Memory, "fnstsw ax, which writes AX there"},
      {0x010E, Memory, "D9 /1, no instruction, but a memory form"},
      {0x02C1, Eflags, "fcmovb"},
      {0x02C9, Eflags, "fcmove"},
      {0x02D1, Eflags, "fcmovbe"},
      {0x02D9, Eflags, "fcmovu"},
      {0x03C1, Eflags, "fcmovnb"},
      {0x03C9, Eflags, "fcmovne"},
      {0x03D1, Eflags, "fcmovnbe"},
      {0x03D9, Eflags, "fcmovnu"},
      {0x03E9, Eflags, "fucomi"},
      {0x03F1, Eflags, "fcomi"},
      {0x07E9, Eflags, "fucomip"},
      {0x07F1, Eflags, "fcomip"},
  };
  // Nothing pending, and an exception pending: the arguments come first.
  for (const std::uint16_t status : {0x0000, 0x0004})
    for (const Unit& unit : Units())
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(unit.name) + " " + Hex(c.opcode) + ", " + c.what + ", SW " +
                     Hex(status));
        const x87_state before = Loaded(0x037B, status);
        x87_state s = before;
        const Surroundings was;
        Surroundings is;
        const int result = unit.execute(&s, c.opcode, c.null == Eflags ? is.memory : nullptr,
                                        c.null == Memory ? &is.eflags : nullptr);
        EXPECT_EQ(result, X87_BAD_ARGUMENT);
        ExpectUnchanged(before, s, was, is);
      }
}

// A state of another version (never initialised, or built against another
// layout of the struct), whatever the instruction: refused before
// anything else, with every pointer given, nothing changed.
TEST(UnitEntry, AStateOfAnotherVersionIsRefusedFirst) {
  for (const Unit& unit : Units())
    for (const std::uint32_t version : {0U, static_cast<std::uint32_t>(X87_STATE_VERSION + 1)})
      for (const std::uint16_t opcode : {0x1E8, 0x506, 0x10E, 0x536, 0xFFFF}) {
        SCOPED_TRACE(std::string(unit.name) + " " + Hex(opcode) + ", version " +
                     std::to_string(version));
        x87_state before = Loaded(0x037B, 0x0004);  // an exception pending: #MF is not first
        before.version = version;
        x87_state s = before;
        const Surroundings was;
        Surroundings is;
        EXPECT_EQ(unit.execute(&s, opcode, is.memory, &is.eflags), X87_BAD_ARGUMENT);
        ExpectUnchanged(before, s, was, is);
      }
}

// The same calls with the pointers given run, so that it is the NULL alone
// that is refused; and the 11 bits of 0D06 alone are DD 06.
TEST(UnitEntry, TheSameCallsWithTheirPointersRun) {
  const double two = 2.0;
  for (const Unit& unit : Units())
    for (const std::uint16_t opcode : {0x0506, 0x02C1, 0x03F1, 0x07E0}) {
      SCOPED_TRACE(std::string(unit.name) + " " + Hex(opcode));
      x87_state s = Loaded(0x037F, 0);
      Surroundings is;
      std::memcpy(is.memory, &two, sizeof two);
      EXPECT_EQ(unit.execute(&s, opcode, is.memory, &is.eflags), X87_OK);
    }
}

// fcmovb with CF set moves ST(1), 1, to ST(0); fcomi of 1 against 1 then
// leaves ZF alone set. Without EFLAGS neither can be done, on either unit.
TEST(UnitEntry, ConditionalMovesAndCompareToEflagsNeedEflags) {
  for (const Unit& unit : Units()) {
    SCOPED_TRACE(unit.name);
    x87_state s = Loaded(0x037F, 0);
    std::uint32_t eflags = 0x01;
    ASSERT_EQ(unit.execute(&s, 0x2C1, nullptr, &eflags), X87_OK);
    const int top = (s.status >> 11) & 7;
    EXPECT_EQ(s.registers[top].sign_exponent, 0x3FFF) << "fcmovb did not move 1 to ST(0)";
    eflags = 0x45;
    ASSERT_EQ(unit.execute(&s, 0x3F1, nullptr, &eflags), X87_OK);
    EXPECT_EQ(eflags, 0x40U) << "fcomi of equal values";
    EXPECT_EQ(unit.execute(&s, 0x2C1, nullptr, nullptr), X87_BAD_ARGUMENT);
  }
}

// A state the caller fills in with an unmasked flag raised and ES clear
// (frstor would set ES from them): every waiting instruction faults, the
// transcendentals among them; the no-wait
// ones run; an opcode that is no instruction is #UD on the processor,
// before #MF.
TEST(UnitEntry, AnUnmaskedFlagRaisedIsPendingWhateverEsSays) {
  const struct {
    std::uint16_t control, status;
    const char* what;
  } pending[] = {
      {0x037E, 0x0001, "IE raised, IM clear, ES clear"},
      {0x037B, 0x0004, "ZE raised, ZM clear, ES clear"},
      {0x035F, 0x0020, "PE raised, PM clear, ES clear"},
      {0x0340, 0x0061, "IE and SF, every exception unmasked, ES clear"},
  };
  const struct {
    std::uint16_t opcode;
    int result;
    const char* what;
  } cases[] = {
      {0x01E8, X87_FAULT, "fld1"},
      {0x0406, X87_FAULT, "fadd m64"},
      {0x01FA, X87_FAULT, "fsqrt"},
      {0x01C9, X87_FAULT, "fxch"},
      {0x012E, X87_FAULT, "fldcw, which waits"},
      {0x0526, X87_FAULT, "frstor, which waits"},
      {0x01D0, X87_FAULT, "fnop, which waits"},
      {0x01FE, X87_FAULT, "fsin"},
      {0x01F0, X87_FAULT, "f2xm1"},
      {0x01F3, X87_FAULT, "fpatan"},
      {0x01FB, X87_FAULT, "fsincos"},
      {0x01FF, X87_FAULT, "fcos"},
      {0x01D1, X87_UNDEFINED, "D9 D1, no instruction"},
      {0x010E, X87_UNDEFINED, "D9 /1, no instruction"},
      {0x053E, X87_OK, "fnstsw m16"},
      {0x07E0, X87_OK, "fnstsw ax"},
      {0x013E, X87_OK, "fnstcw"},
      {0x0136, X87_OK, "fnstenv"},
      {0x0536, X87_OK, "fnsave"},
      {0x03E2, X87_OK, "fnclex"},
      {0x03E3, X87_OK, "fninit"},
  };
  for (const Unit& unit : Units())
    for (const auto& p : pending)
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(unit.name) + ", " + p.what + ": " + c.what);
        const x87_state before = Loaded(p.control, p.status);
        ASSERT_EQ(before.status & 0x0080, 0) << "ES must be clear";
        x87_state s = before;
        const Surroundings was;
        Surroundings is;
        const int result = unit.execute(&s, c.opcode, is.memory, &is.eflags);
        EXPECT_EQ(result, c.result);
        if (result != X87_OK) ExpectUnchanged(before, s, was, is);
        EXPECT_EQ(x87_wait(&before), X87_FAULT);
      }
}

// ES set with every raised flag masked: nothing is pending, as frstor
// would find it, so a waiting instruction runs, a transcendental as any.
TEST(UnitEntry, EsWithoutAnUnmaskedFlagIsNothingPending) {
  const x87_state before = Loaded(0x037F, 0x8085);  // IE and ZE, both masked; ES and B
  EXPECT_EQ(x87_wait(&before), X87_OK);
  for (const Unit& unit : Units()) {
    SCOPED_TRACE(unit.name);
    x87_state s = before;
    Surroundings is;
    EXPECT_EQ(unit.execute(&s, 0x1FE, is.memory, &is.eflags), X87_OK) << "fsin";
    EXPECT_EQ(unit.execute(&s, 0x1E8, is.memory, &is.eflags), X87_OK) << "fld1";
  }
}

// The operand sizes x87.h gives, by first byte and ModR/M reg field: each
// memory form run from a buffer of exactly that size (AddressSanitizer
// sees a read past it) and from one with guard bytes after it (a write
// past it).
TEST(UnitEntry, EachMemoryFormStaysWithinTheSizeTheHeaderGives) {
  static constexpr int kSizes[8][8] = {
      {4, 4, 4, 4, 4, 4, 4, 4},      // D8 m32 real
      {4, 0, 4, 4, 28, 2, 28, 2},    // D9
      {4, 4, 4, 4, 4, 4, 4, 4},      // DA m32 int
      {4, 4, 4, 4, 0, 10, 0, 10},    // DB
      {8, 8, 8, 8, 8, 8, 8, 8},      // DC m64 real
      {8, 8, 8, 8, 108, 0, 108, 2},  // DD
      {2, 2, 2, 2, 2, 2, 2, 2},      // DE m16 int
      {2, 2, 2, 2, 10, 8, 10, 8},    // DF
  };
  constexpr std::size_t kGuard = 16;
  for (const Unit& unit : Units())
    for (unsigned group = 0; group < 8; ++group)
      for (unsigned reg = 0; reg < 8; ++reg) {
        const auto size = static_cast<std::size_t>(kSizes[group][reg]);
        if (size == 0) continue;
        const auto opcode = static_cast<std::uint16_t>(group << 8 | reg << 3 | 6U);
        SCOPED_TRACE(std::string(unit.name) + " " + Hex(opcode));
        // An operand that loads as well: a state image of Loaded's.
        const x87_state loaded = Loaded(0x037F, 0);
        std::uint8_t image[108];
        x87_state_to_fsave(&loaded, image);
        std::vector<std::uint8_t> guarded(size + kGuard, 0xC3);
        std::memcpy(guarded.data(), image, size);
        std::vector<std::uint8_t> exact(guarded.begin(),
                                        guarded.begin() + static_cast<std::ptrdiff_t>(size));
        x87_state s = loaded, t = loaded;
        std::uint32_t eflags = 0;
        EXPECT_EQ(unit.execute(&s, opcode, exact.data(), &eflags), X87_OK);
        EXPECT_EQ(unit.execute(&t, opcode, guarded.data(), &eflags), X87_OK);
        for (std::size_t i = size; i < guarded.size(); ++i)
          EXPECT_EQ(guarded[i], 0xC3) << "byte " << i << " written";
      }
}

}  // namespace
