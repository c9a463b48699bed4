// Each of the processor's rules: what this processor's set gives, and what
// the other choice gives, through the model's and the unit's own functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>

#include "ProcessorRules.h"
#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Rounding.h"
#include "unit/Images.h"
#include "unit/Instructions.h"
#include "x87/x87.h"

namespace {

using x87::ControlWord;
using x87::Extended80;
using x87::kAmdZen3;
using x87::ProcessorRules;
using x87::X87Flag;
using x87::X87Flags;

// kAmdZen3 with one rule changed.
template <class Change>
ProcessorRules Except(Change change) {
  ProcessorRules rules = kAmdZen3;
  change(rules);
  return rules;
}

void ExpectBits(Extended80 expected, Extended80 actual, const std::string& what) {
  EXPECT_EQ(expected.signExponent, actual.signExponent) << what;
  EXPECT_EQ(expected.significand, actual.significand) << what;
}

// Of two NaNs with equal significands: this processor gives the positive
// one, whichever operand it is; the other rule the first operand.
TEST(ProcessorRules, NanOfEqualSignificands) {
  const ProcessorRules first =
      Except([](ProcessorRules& r) { r.nanTie = x87::NanTie::FirstOperand; });
  const Extended80 negative = Extended80::FromBits(0xFFFF, 0xC000000000000123ULL);
  const Extended80 positive = Extended80::FromBits(0x7FFF, 0xC000000000000123ULL);
  const Extended80 larger = Extended80::FromBits(0xFFFF, 0xC000000000000124ULL);
  const Extended80 signalling = Extended80::FromBits(0x7FFF, 0x8000000000000123ULL);
  struct Case {
    Extended80 a, b, zen3, other;
    const char* why;
  };
  const Case cases[] = {
      {negative, positive, positive, negative, "a tie: the sign, or the first operand"},
      {positive, negative, positive, positive, "a tie with the positive one first: both agree"},
      {positive, larger, larger, larger, "no tie: the larger significand under either rule"},
      {signalling, negative, negative, negative, "a quiet one's significand is the larger"},
  };
  for (const Case& c : cases) {
    const auto pick = [&](const ProcessorRules& rules) {
      return x87::model::Rejected(c.a, x87::model::TraitsOf(c.a), c.b, x87::model::TraitsOf(c.b),
                                  rules)
          .value;
    };
    ExpectBits(c.zen3, pick(kAmdZen3), std::string("this processor: ") + c.why);
    ExpectBits(c.other, pick(first), std::string("first operand: ") + c.why);
  }
  // The engines' arithmetic follows this processor's set.
  ExpectBits(positive, x87::model::Add(negative, positive, ControlWord(0x037F)).value(),
             "fadd of the tie");
}

// The reserved precision control 01: this processor rounds as 64 bits; a
// processor that took it as 53 would round 1 + 2^-60 to 1.
TEST(ProcessorRules, ReservedPrecision) {
  const ProcessorRules double53 = Except([](ProcessorRules& r) { r.reservedPrecisionBits = 53; });
  const auto reserved = static_cast<x87::PrecisionControl>(1);
  EXPECT_EQ(64, x87::model::SignificandBits(reserved, kAmdZen3));
  EXPECT_EQ(53, x87::model::SignificandBits(reserved, double53));
  const x87::model::Uint128 onePlus{0x8000000000000008ULL, 0};  // 1 + 2^-60
  const auto rounded = [&](const ProcessorRules& rules) {
    return x87::model::RoundAndPackAnyRange(false, 0, onePlus, false,
                                            x87::model::SignificandBits(reserved, rules),
                                            x87::RoundingControl::NearestEven, {});
  };
  ExpectBits(Extended80::FromBits(0x3FFF, 0x8000000000000008ULL), rounded(kAmdZen3).value(),
             "64 bits keep 2^-60");
  EXPECT_EQ(X87Flags(), rounded(kAmdZen3).flags);
  ExpectBits(Extended80::FromBits(0x3FFF, 0x8000000000000000ULL), rounded(double53).value(),
             "53 bits lose it");
  EXPECT_EQ(X87Flags(X87Flag::Precision), rounded(double53).flags);
  // The engines' arithmetic: PC=01 the same as PC=11.
  const Extended80 one = Extended80::FromBits(0x3FFF, 0x8000000000000000ULL);
  const Extended80 tiny = Extended80::FromBits(0x3FFF - 60, 0x8000000000000000ULL);
  ExpectBits(x87::model::Add(one, tiny, ControlWord(0x037F)).value(),
             x87::model::Add(one, tiny, ControlWord(0x017F)).value(), "fadd under PC=01");
}

// The quotient's low three bits and the remainder of s * 2^shift / d, by
// long division a bit at a time (d below 2^62).
struct Division {
  unsigned low;
  std::uint64_t remainder;
};
Division Divided(std::uint64_t s, int shift, std::uint64_t d) {
  Division r{0, 0};
  for (int bit = 63 + shift; bit >= 0; --bit) {
    r.remainder = r.remainder * 2 + (bit >= shift ? (s >> (bit - shift)) & 1U : 0U);
    const bool one = r.remainder >= d;
    if (one) r.remainder -= d;
    r.low = (r.low * 2 + (one ? 1U : 0U)) & 7U;
  }
  return r;
}

// fprem of a = s * 2^7 (s its significand, exponent 70) by 3 (exponent 1),
// 69 apart: this processor takes 32 + 69 mod 32 = 37 quotient bits, leaving
// a remainder below 3 * 2^32, and reports none; the other rule takes 63,
// leaving one below 3 * 2^6, and reports the quotient's low bits.
TEST(ProcessorRules, IncompleteRemainder) {
  const ProcessorRules most = Except([](ProcessorRules& r) {
    r.incompleteQuotientBits = x87::IncompleteQuotientBits::SixtyThree;
    r.incompleteReportsQuotient = true;
  });
  const std::uint64_t s = 0xC90FDAA22168C235ULL;
  const Extended80 a = Extended80::FromBits(0x3FFF + 70, s);
  const Extended80 three = Extended80::FromBits(0x4000, 0xC000000000000000ULL);
  struct Case {
    const ProcessorRules* rules;
    int left;  // the remainder below 3 * 2^left
    bool reports;
    const char* why;
  };
  const Case cases[] = {{&kAmdZen3, 32, false, "this processor: 37 bits, none reported"},
                        {&most, 6, true, "63 bits, the low three reported"}};
  for (const Case& c : cases) {
    const x87::RemainderResult r = x87::model::PartialRemainder(a, three, false, *c.rules);
    // a mod 3 * 2^left, in units of 2^min(7, left).
    const int unit = std::min(7, c.left);
    const Division d = Divided(s, 7 - unit, 3ULL << (c.left - unit));
    Extended80 expected = x87::model::LoadInt64(static_cast<std::int64_t>(d.remainder)).value();
    expected.signExponent = static_cast<std::uint16_t>(expected.signExponent + unit);
    ExpectBits(expected, r.value(), c.why);
    EXPECT_TRUE(r.incomplete) << c.why;
    EXPECT_EQ(c.reports ? d.low : 0U, r.quotient) << c.why;
  }
}

// A value just below the smallest normal float, (1 - 2^-26) * 2^-126, that
// rounds to it at 24 bits: after rounding (this processor) it is not tiny,
// so only inexact; before rounding it is tiny and inexact, so underflows.
// The result is the smallest normal either way.
TEST(ProcessorRules, Tininess) {
  const x87::Tininess before = x87::Tininess::BeforeRounding;
  struct Case {
    x87::Tininess tininess;
    X87Flags flags;
    const char* why;
  };
  const Case cases[] = {
      {kAmdZen3.tininess, X87Flag::Precision, "after rounding: a normal"},
      {before, X87Flags(X87Flag::Underflow) | X87Flag::Precision, "before rounding: tiny"},
  };
  const x87::model::Uint128 below{0xFFFFFFC000000000ULL, 0};
  const Extended80 x = Extended80::FromBits(0x3FFF - 127, 0xFFFFFFC000000000ULL);
  for (const Case& c : cases) {
    X87Flags flags;
    const x87::model::Rounded r =
        x87::model::RoundToRange(false, -127, below, false, 24, {-126, 127},
                                 x87::RoundingControl::NearestEven, flags, c.tininess);
    EXPECT_EQ(-126, r.exponent) << c.why;
    EXPECT_EQ(1ULL << 23, r.significand) << c.why;
    EXPECT_EQ(c.flags, flags) << c.why;
    const x87::StoreResult stored = x87::model::StoreFloat(x, ControlWord(0x037F), c.tininess);
    EXPECT_EQ(0x00800000U, stored.bits) << c.why;
    EXPECT_EQ(c.flags, stored.flags) << c.why;
    // The same for a double: (1 - 2^-55) * 2^-1022.
    const Extended80 y = Extended80::FromBits(0x3FFF - 1023, 0xFFFFFFFFFFFFFE00ULL);
    const x87::StoreResult double64 = x87::model::StoreDouble(y, ControlWord(0x037F), c.tininess);
    EXPECT_EQ(0x0010000000000000U, double64.bits) << c.why;
    EXPECT_EQ(c.flags, double64.flags) << c.why;
  }
  // The engines' store follows this processor's set.
  EXPECT_EQ(X87Flags(X87Flag::Precision), x87::model::StoreFloat(x, ControlWord(0x037F)).flags);
}

// The unit's rules, each shown on one instruction from a state built by
// instructions.
constexpr std::uint16_t kFld1 = 0x1E8, kFldz = 0x1EE;
constexpr std::uint16_t kInvalidAndStackFault = 0x0041;

struct UnitRun {
  x87_state s;
  std::uint8_t memory[16] = {};
  std::uint32_t eflags = 0;

  explicit UnitRun(std::initializer_list<std::uint16_t> setup, std::uint16_t control = 0x037F) {
    x87_init(&s);
    s.control = control;
    for (const std::uint16_t opcode : setup) x87_execute(&s, opcode, nullptr, nullptr);
  }
  int Top() const { return (s.status >> 11) & 7; }
  bool Empty(int i) const { return ((s.tag >> (2 * ((Top() + i) & 7))) & 3U) == 3U; }
  Extended80 St(int i) const {
    const x87_f80 r = s.registers[(Top() + i) & 7];
    return Extended80::FromBits(r.sign_exponent, r.significand);
  }
  void Execute(std::uint16_t opcode, const ProcessorRules& rules) {
    ASSERT_EQ(X87_OK, x87::unit::Execute(s, opcode, memory, &eflags, rules));
  }
};

// fstp's aliases with ST(0) empty: this processor only pops on D9 D8+i and
// faults on DF D0+i and DF D8+i as fstp does (masked: the indefinite into
// ST(i), then the pop); a set where all three only pop, or none does.
TEST(ProcessorRules, StoreAliasesOnEmptyTop) {
  const ProcessorRules allPop = Except([](ProcessorRules& r) { r.emptyTopOnlyPops = 7; });
  const ProcessorRules nonePops = Except([](ProcessorRules& r) { r.emptyTopOnlyPops = 0; });
  struct Case {
    std::uint16_t opcode;
    const ProcessorRules* rules;
    bool faults;
    const char* why;
  };
  const Case cases[] = {
      {0x1D9, &kAmdZen3, false, "D9 D9: this processor only pops"},
      {0x7D1, &kAmdZen3, true, "DF D1: this processor faults"},
      {0x7D9, &kAmdZen3, true, "DF D9: this processor faults"},
      {0x1D9, &nonePops, true, "D9 D9 where no alias only pops"},
      {0x7D1, &allPop, false, "DF D1 where every alias only pops"},
      {0x7D9, &allPop, false, "DF D9 where every alias only pops"},
  };
  for (const Case& c : cases) {
    UnitRun run({kFld1, kFld1, 0x5C0});  // two ones, then ffree ST(0): ST(1) a one
    ASSERT_TRUE(run.Empty(0));
    const int top = run.Top();
    run.Execute(c.opcode, *c.rules);
    EXPECT_EQ(c.faults ? kInvalidAndStackFault : 0, run.s.status & 0x00FF) << c.why;
    EXPECT_EQ((top + 1) & 7, run.Top()) << c.why;
    // After the pop, ST(0) is the old ST(1): the indefinite where it faulted.
    ExpectBits(c.faults ? x87::model::kIndefinite : Extended80::FromBits(0x3FFF, 1ULL << 63),
               run.St(0), c.why);
  }
}

// fcmovb ST(0), ST(1) with ST(1) empty and the condition false (CF clear):
// this processor writes the indefinite all the same; the other rule leaves
// ST(0) as it was. A stack fault under either.
TEST(ProcessorRules, ConditionalMoveFromEmpty) {
  const ProcessorRules onlyWhere =
      Except([](ProcessorRules& r) { r.emptyConditionalMoveWritesAlways = false; });
  const Extended80 one = Extended80::FromBits(0x3FFF, 1ULL << 63);
  struct Case {
    const ProcessorRules* rules;
    Extended80 st0;
    const char* why;
  };
  const Case cases[] = {{&kAmdZen3, x87::model::kIndefinite, "this processor: always"},
                        {&onlyWhere, one, "only where the condition holds"}};
  for (const Case& c : cases) {
    UnitRun run({kFld1});
    run.Execute(0x2C1, *c.rules);
    EXPECT_EQ(kInvalidAndStackFault, run.s.status & 0x00FF) << c.why;
    ExpectBits(c.st0, run.St(0), c.why);
  }
}

// fld m32 of the smallest denormal float with the denormal exception
// unmasked: this processor loads it, the exception then pending; the other
// rule pushes nothing. DE and ES are set under both.
TEST(ProcessorRules, DenormalLoadUnmasked) {
  const ProcessorRules refuses =
      Except([](ProcessorRules& r) { r.denormalLoadsWhenUnmasked = false; });
  struct Case {
    const ProcessorRules* rules;
    bool pushed;
    const char* why;
  };
  const Case cases[] = {{&kAmdZen3, true, "this processor: loaded"}, {&refuses, false, "refused"}};
  for (const Case& c : cases) {
    UnitRun run({}, 0x037D);
    run.memory[0] = 1;  // 0x00000001: 2^-149
    run.Execute(0x100, *c.rules);
    EXPECT_EQ(0x0082, run.s.status & 0x00FF) << c.why;
    EXPECT_EQ(c.pushed ? 7 : 0, run.Top()) << c.why;
    EXPECT_EQ(!c.pushed, run.Empty(0)) << c.why;
    if (c.pushed) ExpectBits(Extended80::FromBits(0x3FFF - 149, 1ULL << 63), run.St(0), c.why);
  }
}

// fbld of 0x0A in the lowest byte, a nibble packed BCD never holds: this
// processor counts it as ten; the other rule loads the indefinite.
TEST(ProcessorRules, BcdNibbleAboveNine) {
  const ProcessorRules indefinite =
      Except([](ProcessorRules& r) { r.bcdNibble = x87::BcdNibble::Indefinite; });
  struct Case {
    std::uint8_t low, high;
    const ProcessorRules* rules;
    Extended80 loaded;
    const char* why;
  };
  const Extended80 ten = Extended80::FromBits(0x4002, 0xA000000000000000ULL);
  const Extended80 oneHundredFifty = Extended80::FromBits(0x4006, 0x9600000000000000ULL);
  const Case cases[] = {
      {0x0A, 0x00, &kAmdZen3, ten, "this processor: A as ten"},
      {0x0A, 0x00, &indefinite, x87::model::kIndefinite, "the indefinite"},
      {0x50, 0x01, &indefinite, oneHundredFifty, "valid digits load under either"},
  };
  for (const Case& c : cases) {
    UnitRun run({});
    run.memory[0] = c.low;
    run.memory[1] = c.high;
    run.Execute(0x720, *c.rules);
    ExpectBits(c.loaded, run.St(0), c.why);
  }
}

// C1 set before ffree ST(0) and fcomi ST(0), ST(1): this processor clears
// it after ffree and keeps it after fcomi; the other rules the reverse.
TEST(ProcessorRules, C1AfterFreeAndCompareToEflags) {
  const ProcessorRules reversed = Except([](ProcessorRules& r) {
    r.freeClearsC1 = false;
    r.compareToEflagsKeepsC1 = false;
  });
  struct Case {
    std::uint16_t opcode;
    const ProcessorRules* rules;
    bool c1;
    const char* why;
  };
  const Case cases[] = {
      {0x5C0, &kAmdZen3, false, "ffree: this processor clears C1"},
      {0x3F1, &kAmdZen3, true, "fcomi: this processor keeps C1"},
      {0x5C0, &reversed, true, "ffree keeping C1"},
      {0x3F1, &reversed, false, "fcomi clearing C1"},
  };
  for (const Case& c : cases) {
    UnitRun run({kFld1, kFldz});
    run.s.status = static_cast<std::uint16_t>(run.s.status | X87_C1);
    run.Execute(c.opcode, *c.rules);
    EXPECT_EQ(c.c1, (run.s.status & X87_C1) != 0) << c.why;
  }
}

// The pointers' rules, from a state whose pointers and FOP are all set.
x87_state WithPointers() {
  x87_state s{};
  x87_init(&s);
  s.instruction_pointer = 0x2222;
  s.instruction_selector = 0x1111;
  s.data_pointer = 0x4444;
  s.data_selector = 0x3333;
  s.last_opcode = 0x555;
  return s;
}

// fadd ST(0), ST(1) at a given address: this processor keeps FDS:FDP, the
// other rule clears them; FCS:FIP set under both.
TEST(ProcessorRules, RegisterFormAndTheDataPointer) {
  const ProcessorRules clears =
      Except([](ProcessorRules& r) { r.registerFormKeepsDataPointer = false; });
  const x87_address where{0x401000, 0x602000, 0x1B, 0x23};
  for (const auto& [rules, fdp, fds] :
       {std::tuple{&kAmdZen3, 0x4444U, 0x3333U}, std::tuple{&clears, 0U, 0U}}) {
    UnitRun run({kFld1, kFldz});
    const x87_state pointers = WithPointers();
    run.s.instruction_pointer = pointers.instruction_pointer;
    run.s.data_pointer = pointers.data_pointer;
    run.s.data_selector = pointers.data_selector;
    ASSERT_EQ(X87_OK, x87::unit::Execute(run.s, 0x0C1, nullptr, nullptr, *rules,
                                         X87_MODE_PROTECTED_32, &where));
    EXPECT_EQ(run.s.instruction_pointer, 0x401000U);
    EXPECT_EQ(run.s.data_pointer, fdp);
    EXPECT_EQ(run.s.data_selector, fds);
  }
}

// The 14-byte protected-mode environment has no FOP: this processor clears
// it on loading one, the other rule keeps the state's.
TEST(ProcessorRules, ShortEnvironmentAndFop) {
  const ProcessorRules keeps =
      Except([](ProcessorRules& r) { r.shortEnvironmentClearsOpcode = false; });
  const std::uint8_t image[14] = {0x7F, 0x03, 0, 0, 0xFF, 0xFF};
  for (const auto& [rules, fop] : {std::tuple{&kAmdZen3, 0U}, std::tuple{&keeps, 0x555U}}) {
    x87_state s = WithPointers();
    x87::unit::LoadEnvironment(s, X87_MODE_PROTECTED_16, x87::unit::ReadOnlyMemory(image), *rules);
    EXPECT_EQ(s.last_opcode, fop);
  }
}

// fxsave with nothing pending: this processor writes FOP and the pointers
// 0, the other rule writes them all the same.
TEST(ProcessorRules, FxsaveWithNothingPending) {
  const ProcessorRules always =
      Except([](ProcessorRules& r) { r.fxsavePointersOnlyWhenPending = false; });
  for (const auto& [rules, fop, fip] :
       {std::tuple{&kAmdZen3, 0U, 0U}, std::tuple{&always, 0x555U, 0x2222U}}) {
    std::uint8_t area[512] = {};
    x87::unit::StoreFxsave(WithPointers(), X87_FXSAVE_32, x87::unit::Memory(area), *rules);
    EXPECT_EQ(area[6] | area[7] << 8, static_cast<int>(fop));
    EXPECT_EQ(area[8] | area[9] << 8, static_cast<int>(fip));
  }
}

// fxrstor64 of a pointer with bit 47 set and bits 48-63 clear: this
// processor keeps 48 bits, sign-extended; a processor keeping all 64 bits
// keeps it as it is.
TEST(ProcessorRules, Fxrstor64PointerBits) {
  const ProcessorRules wide = Except([](ProcessorRules& r) { r.fxrstor64PointerBits = 64; });
  std::uint8_t area[512] = {0x7F, 0x03};
  const std::uint64_t pointer = 0x0000800000001234ULL;
  for (int i = 0; i < 8; ++i) area[8 + i] = static_cast<std::uint8_t>(pointer >> (8 * i));
  for (const auto& [rules, fip] :
       {std::tuple{&kAmdZen3, std::uint64_t{0xFFFF800000001234ULL}}, std::tuple{&wide, pointer}}) {
    x87_state s = WithPointers();
    x87::unit::LoadFxsave(s, X87_FXSAVE_64, x87::unit::ReadOnlyMemory(area), *rules);
    EXPECT_EQ(s.instruction_pointer, fip);
  }
}

}  // namespace
