// Unit cases as bits, the runner's quick path: read as the full reading
// reads them (or left to it), and told to agree exactly where the fields
// of StateDifferences would name nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "conformance/Case.h"
#include "conformance/StateBits.h"
#include "conformance/StateCase.h"
#include "conformance/StateMix.h"
#include "x87/ModelX87Engine.h"

namespace {

using conformance::StateCaseBits;

const std::string kEmpty =
    " 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 "
    "0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000";
// fld1 from fninit's state: one register, TOP 7, FOP set.
const std::string kFld1 = "unit D9E8 - 0000 037F 0000 FFFF 0000" + kEmpty +
                          " -> ok = = = 3800 3FFF 01E8 = = = = = = = 3FFF:8000000000000000";
// fst m64 of 1.0: the memory written.
const std::string kFst = "unit DD10 0000000000000000 0000 037F 3800 3FFF 0000" + kEmpty.substr(0, 154) +
                         " 3FFF:8000000000000000 -> ok 000000000000F03F = = = = 0510 = = = = = = = =";

bool SameSide(const conformance::UnitSideBits& a, const conformance::UnitSideBits& b,
              std::size_t bytes) {
  bool same = a.eflags == b.eflags && a.state.control == b.state.control &&
              a.state.status == b.state.status && a.state.tag == b.state.tag &&
              a.state.last_opcode == b.state.last_opcode &&
              std::memcmp(a.memory.data(), b.memory.data(), bytes) == 0;
  for (int r = 0; r < 8; ++r)
    same = same && a.state.registers[r].significand == b.state.registers[r].significand &&
           a.state.registers[r].sign_exponent == b.state.registers[r].sign_exponent;
  return same;
}

// What the quick reading makes of a line is what the full one makes of it.
void ExpectReadAlike(const std::string& line) {
  StateCaseBits quick;
  ASSERT_TRUE(conformance::ReadStateCaseBits(line, quick)) << line;
  const StateCaseBits full = conformance::BitsOf(conformance::ParseStateCase(line));
  EXPECT_EQ(quick.opcode, full.opcode) << line;
  EXPECT_EQ(quick.memoryBytes, full.memoryBytes) << line;
  EXPECT_EQ(quick.result, full.result) << line;
  EXPECT_TRUE(SameSide(quick.before, full.before, full.memoryBytes)) << line;
  EXPECT_TRUE(SameSide(quick.after, full.after, full.memoryBytes)) << line;
}

TEST(StateBits, ReadsEveryShippedCaseAsTheFullReadingDoes) {
  long cases = 0;
  for (const char* table : {"unit-boundaries.cases", "unit-generated.cases"}) {
    std::ifstream in(std::string(X87_CASE_TABLES) + "/" + table);
    ASSERT_TRUE(in) << table;
    for (std::string line; std::getline(in, line);)
      if (conformance::IsStateCase(line)) {
        ExpectReadAlike(line);
        ++cases;
      }
  }
  EXPECT_GT(cases, 0);
}

TEST(StateBits, ReadsTheTablesOtherSpellingsAlike) {
  std::string tabs = kFld1, lower = kFld1;
  for (char& ch : tabs)
    if (ch == ' ') ch = '\t';
  for (char& ch : lower) ch = static_cast<char>(ch == 'F' ? 'f' : ch);
  for (const std::string& line :
       {kFld1, kFst, kFld1 + "  # a reason", kFld1 + "#", "  " + kFld1 + " \r", tabs, lower,
        "unit D9E8 - 0000 037F 0000 FFFF 0000" + kEmpty + " -> fault" +
            " = = = = = = = = = = = = = =",
        "unit D9F0 - 0000 037F 0000 FFFF 0000" + kEmpty + " -> unsupported" +
            " - 0000 037F 0000 FFFF 0000" + kEmpty})
    ExpectReadAlike(line);
}

// What the quick reading refuses goes to the full one, which names the
// fault; so every line the full one refuses, the quick one refuses too.
TEST(StateBits, LeavesEveryFaultyLineToTheFullReading) {
  const std::string state = " 0000 037F 0000 FFFF 0000" + kEmpty;
  const std::string after = " -> ok = = = = = = = = = = = = = =";
  for (const std::string& line : {
           std::string("unit D9E8 - 0000"),
           "unit C9E8 -" + state + after,
           "unit D9E8 00" + state + after,
           "unit D906 0000" + state + after,
           "unit D9E8 -" + state + " => ok = = = = = = = = = = = = = =",
           "unit D9E8 -" + state + " -> done = = = = = = = = = = = = = =",
           "unit D9E8 - 0000 037F 0000 FFFF 0800" + kEmpty + after,
           "unit D9E8 - 0000 037F 0000 FFFF 0000 00003FFF:8000000000000000" +
               kEmpty.substr(22) + after,
           "unit D9E8 -" + state + " -> ok = = = 38G0 = = = = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = 0800 = = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = = = = = = = =",
           "unit D9E8 -" + state + after + " =",
           "unit D9E8 = 0000 037F 0000 FFFF 0000" + kEmpty + after,
           "unit D9E8 -" + state + " -> ok = = = 3800= = = = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = 03800 = = = = = = = = = =",
           "unit D9E8 -" + state + " -> ok == = = = = = = = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000-0000000000000000 = = = = = = =",
           // No hex digit among a significand's, in either half: the bytes
           // around each range of digits.
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:000000000000000/ = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000::000000000000000 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:000@000000000000 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:0000000000G00000 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:00000`0000000000 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:000000000000g000 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:0000000\x80" "00000000 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:0000000000000\x10" "00 = = = = = = =",
           "unit D9E8 -" + state + " -> ok = = = = = = 0000:\x19" "000000000000000 = = = = = = =",
       }) {
    StateCaseBits bits;
    EXPECT_FALSE(conformance::ReadStateCaseBits(line, bits)) << line;
    EXPECT_THROW(conformance::ParseStateCase(line), conformance::CaseSyntaxError) << line;
  }
  // The state before alone, which the table runner refuses.
  StateCaseBits bits;
  EXPECT_FALSE(conformance::ReadStateCaseBits("unit D9E8 -" + state, bits));
  EXPECT_FALSE(conformance::ParseStateCase("unit D9E8 -" + state).expected);
}

// Each planted fault the field comparison names, the bits tell too; what
// it does not name (EFLAGS beyond the arithmetic flags), they let pass.
TEST(StateBits, AgreeExactlyWhereNoFieldDiffers) {
  const x87::ModelX87Engine model;
  const conformance::UnitExecute unit = conformance::UnitOf(model);
  for (const std::string& line : {kFld1, kFst}) {
    const conformance::StateCase c = conformance::ParseStateCase(line);
    const conformance::UnitOutcome right = conformance::RunBits(conformance::BitsOf(c), unit);
    ASSERT_TRUE(conformance::Agrees(conformance::BitsOf(c), right)) << line;
    using Plant = void (*)(conformance::UnitOutcome&);
    const Plant plants[] = {
        [](conformance::UnitOutcome&) {},
        [](conformance::UnitOutcome& o) { o.after.state.status ^= 0x0200; },
        [](conformance::UnitOutcome& o) { o.after.state.status ^= 0x8000; },
        [](conformance::UnitOutcome& o) { o.after.state.control ^= 0x8000; },
        [](conformance::UnitOutcome& o) { o.after.state.tag ^= 0x4000; },
        [](conformance::UnitOutcome& o) { o.after.state.last_opcode ^= 1; },
        [](conformance::UnitOutcome& o) { o.after.eflags ^= 0x0041; },
        [](conformance::UnitOutcome& o) { o.after.eflags ^= 0x0200; },
        [](conformance::UnitOutcome& o) { o.after.state.registers[7].significand ^= 1; },
        [](conformance::UnitOutcome& o) { o.after.state.registers[3].sign_exponent ^= 0x8000; },
        [](conformance::UnitOutcome& o) { o.after.memory[0] ^= 1; },
        [](conformance::UnitOutcome& o) { o.after.memory[7] ^= 0x80; },
        [](conformance::UnitOutcome& o) { o.after.memory[100] ^= 1; },  // past the operand
        [](conformance::UnitOutcome& o) { o.result = X87_FAULT; },
    };
    for (std::size_t p = 0; p < std::size(plants); ++p) {
      conformance::UnitOutcome got = right;
      plants[p](got);
      const bool agree =
          conformance::StateDifferences(c, conformance::WithOutcome(c, got)).empty();
      EXPECT_EQ(conformance::Agrees(conformance::BitsOf(c), got), agree)
          << line << " plant " << p;
    }
  }
}

// A case runs from its state as frstor would load it: the environment as
// fldenv loads it and the registers as they are, which is what a 108-byte
// image saved and loaded again gives, on every kind of state the random
// cases make and those of the shipped tables.
TEST(StateBits, RunStartsFromTheStateFrstorLoads) {
  const conformance::UnitExecute nothing = [](x87_state*, std::uint16_t, void*, std::uint32_t*) {
    return X87_OK;
  };
  std::vector<conformance::StateCase> cases;
  conformance::StateMix mix(1);
  for (int i = 0; i < 20000; ++i) cases.push_back(mix.NextCase());
  std::ifstream in(std::string(X87_CASE_TABLES) + "/unit-boundaries.cases");
  for (std::string line; std::getline(in, line);)
    if (conformance::IsStateCase(line)) cases.push_back(conformance::ParseStateCase(line));
  for (const conformance::StateCase& c : cases) {
    x87_state loaded = c.before.state;
    std::uint8_t image[108];
    x87_state_to_fsave(&loaded, image);
    x87_state_from_fsave(&loaded, image);
    const x87_state run = conformance::RunBits(conformance::BitsOf(c), nothing).after.state;
    ASSERT_EQ(run.control, loaded.control) << conformance::FormatStateCase(c);
    ASSERT_EQ(run.status, loaded.status) << conformance::FormatStateCase(c);
    ASSERT_EQ(run.tag, loaded.tag) << conformance::FormatStateCase(c);
    ASSERT_EQ(run.last_opcode, loaded.last_opcode) << conformance::FormatStateCase(c);
    for (int r = 0; r < 8; ++r) {
      ASSERT_EQ(run.registers[r].significand, loaded.registers[r].significand);
      ASSERT_EQ(run.registers[r].sign_exponent, loaded.registers[r].sign_exponent);
    }
  }
}

}  // namespace
