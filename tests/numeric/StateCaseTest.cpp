// Whole-unit cases: their line read and written back, "=" for what is
// unchanged, and each malformed line named for what is wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "conformance/Case.h"
#include "conformance/StateCase.h"
#include "conformance/TableRun.h"
#include "x87/ModelX87Engine.h"

namespace {

using conformance::ParseStateCase;

// Registers R0 to R7, all zero, each written as a space and 21 characters. A test below cuts off
// the first 22 characters to put its own R0 in place. This must stay defined before kFld1, which
// is built from it during static initialization.
const std::string kEmpty =
    " 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 "
    "0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000";
// fld1 from fninit's state: one register, TOP 7, FOP set.
const std::string kFld1 = "unit D9E8 - 0000 037F 0000 FFFF 0000" + kEmpty +
                          " -> ok = = = 3800 3FFF 01E8 = = = = = = = 3FFF:8000000000000000";

TEST(StateCase, ReadsWritesBackAndRunsOnTheModel) {
  // The trailing remark is not kept: the line written back below equals kFld1 without it.
  const conformance::StateCase c = ParseStateCase(kFld1 + "  # a reason");
  // The 11-bit opcode joins the low three bits of the first byte with the second byte: D9 gives 1,
  // so D9 E8 becomes 1E8.
  EXPECT_EQ(c.opcode, 0x1E8);
  // TOP sits in bits 11 to 13 of the status word, and 7 << 11 is 3800.
  EXPECT_EQ(c.after.state.status, 0x3800);
  EXPECT_EQ(c.after.state.control, 0x037F);  // "=": as before
  EXPECT_EQ(c.after.state.registers[7].sign_exponent, 0x3FFF);
  EXPECT_EQ(conformance::FormatStateCase(c), kFld1);
  const x87::ModelX87Engine model;
  // The run returns a case of its own holding the state the model reached, so the parsed
  // expectation stays intact for the comparison.
  const conformance::StateCase got = conformance::Run(c, conformance::UnitOf(model));
  EXPECT_EQ(conformance::StateDifference(c, got), "");
  conformance::StateCase wrong = c;
  // 3000 would be TOP 6. The difference then names the field and the value the run gave, not the
  // expected one.
  wrong.after.state.status = 0x3000;
  EXPECT_EQ(conformance::StateDifference(wrong, got), "SW 3800");
}

// Each field that differs, with both sides and how, as patterns name it:
// a word by its parts, a register as a result differs, the result by what
// the side under test returned.
TEST(StateCase, DifferencesNameEachFieldAndHow) {
  const conformance::StateCase right = ParseStateCase(kFld1);
  const struct {
    void (*plant)(conformance::StateCase&);
    const char* field;
    const char* got;
    const char* detail;
  } cases[] = {
      {[](conformance::StateCase& c) { c.after.state.status ^= 0x0200; }, "SW", "3A00", "C1"},
      {[](conformance::StateCase& c) { c.after.state.status ^= 0x0861; }, "SW", "3061",
       "IE,PE,SF,TOP"},
      {[](conformance::StateCase& c) { c.after.state.control ^= 0x0C01; }, "CW", "0F7E", "IM,RC"},
      {[](conformance::StateCase& c) { c.after.state.control ^= 0x8000; }, "CW", "837F", "*"},
      {[](conformance::StateCase& c) { c.after.eflags ^= 0x0041; }, "EFLAGS", "0041", "CF,ZF"},
      {[](conformance::StateCase& c) { c.after.state.tag ^= 0xC001; }, "TW", "FFFE", "R0,R7"},
      {[](conformance::StateCase& c) { c.after.state.last_opcode = 0x1EE; }, "FOP", "01EE", "*"},
      {[](conformance::StateCase& c) { c.after.state.registers[7].sign_exponent ^= 0x8000; }, "R7",
       "BFFF:8000000000000000", "sign"},
      {[](conformance::StateCase& c) { c.after.state.registers[7].significand += 1; }, "R7",
       "3FFF:8000000000000001", "last-place"},
      {[](conformance::StateCase& c) { c.result = X87_FAULT; }, "result", "fault", "fault"},
  };
  for (const auto& c : cases) {
    conformance::StateCase got = right;
    c.plant(got);
    const std::vector<conformance::FieldDifference> differs =
        conformance::StateDifferences(right, got);
    ASSERT_EQ(differs.size(), 1U) << c.field << " " << c.got;
    EXPECT_EQ(differs[0].field, c.field);
    EXPECT_EQ(differs[0].got, c.got);
    EXPECT_EQ(differs[0].detail, c.detail) << c.field << " " << c.got;
  }
  // EFLAGS beyond the arithmetic flags are no part of the unit's work.
  conformance::StateCase other = right;
  other.after.eflags ^= 0x0200;
  EXPECT_TRUE(conformance::StateDifferences(right, other).empty());
}

TEST(StateCase, MalformedLinesSayWhatIsWrong) {
  const std::string state = " 0000 037F 0000 FFFF 0000" + kEmpty;
  const std::string after = " -> ok = = = = = = = = = = = = = =";
  const struct {
    std::string line;
    const char* message;
  } cases[] = {
      {"unit D9E8 - 0000", "expected 32 fields for unit"},
      {"unit D9E8 - 0000", "or 16 for the state before alone (for --complete), found 4"},
      {"unit C9E8 -" + state + after, "does not start D8 to DF"},
      {"unit D9E8 00" + state + after, "the instruction has none"},
      {"unit D906 0000" + state + after, "memory before has 2 bytes, the operand 4"},
      {"unit D9E8 -" + state + " => ok = = = = = = = = = = = = = =", "expected '->' after R7"},
      {"unit D9E8 -" + state + " -> done = = = = = = = = = = = = = =",
       "is not ok, fault, undefined or unsupported"},
      {"unit D9E8 - 0000 037F 0000 FFFF 0800" + kEmpty + after,
       "FOP before '0800' is more than 11 bits"},
      {"unit D9E8 - 0000 037F 0000 FFFF 0000 00003FFF:8000000000000000" + kEmpty.substr(22) + after,
       "R0 before"},
      {"unit D9E8 -" + state + " -> ok = = = 38G0 = = = = = = = = = =",
       "SW after '38G0' is not 4 hex digits"},
  };
  for (const auto& c : cases) {
    try {
      ParseStateCase(c.line);
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const conformance::CaseSyntaxError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.line;
    }
  }
}

// A table's unit case without its state after is unreadable, named as such.
TEST(StateCase, ALineWithoutItsStateAfterIsUnreadable) {
  const x87::ModelX87Engine model;
  conformance::TableRunner runner({&model}, {}, 0);
  // The first line is kFld1 cut before its arrow, the second is whole. The good line after the bad
  // one shows that reading goes on.
  std::istringstream in(kFld1.substr(0, kFld1.find(" ->")) + "\n" + kFld1 + "\n");
  runner.Read(in, "table");
  const conformance::TableRun& run = runner.Result();
  ASSERT_EQ(run.unreadable.size(), 1U);
  EXPECT_THAT(run.unreadable[0].why, testing::HasSubstr("without its state after"));
  // The unreadable line is not counted as a case, nor as a mismatch.
  EXPECT_EQ(run.cases, 1);
  EXPECT_EQ(run.mismatches, 0);
}

// The filters take a unit case by its control word before and, with --op,
// by its instruction's mnemonic.
TEST(StateCase, FiltersTakeItByItsControlWord) {
  const x87::ModelX87Engine model;
  const auto cases = [&](const char* option, const char* list) {
    conformance::Filters filters;
    filters.Select(option, list);
    conformance::TableRunner runner({&model}, filters, 0);
    std::istringstream in(kFld1 + "\n");
    runner.Read(in, "table");
    return runner.Result().cases;
  };
  EXPECT_EQ(cases("--rc", "ne"), 1);  // 037F: to nearest, 64 bits
  EXPECT_EQ(cases("--rc", "up"), 0);
  EXPECT_EQ(cases("--pc", "64"), 1);
  EXPECT_EQ(cases("--pc", "24,53"), 0);
  EXPECT_EQ(cases("--op", "add"), 0);  // a value operation alone
  EXPECT_EQ(cases("--op", "fld1"), 1);
  EXPECT_EQ(cases("--op", "fld*"), 1);
  EXPECT_EQ(cases("--op", "*1"), 1);
  EXPECT_EQ(cases("--op", "fld"), 0);  // fld1 is an instruction of its own
  EXPECT_EQ(cases("--op", "add,fldz,fld1"), 1);
  EXPECT_EQ(cases("--op", "unit"), 1);
  conformance::Filters filters;
  EXPECT_THROW(filters.Select("--op", "fldx"), std::invalid_argument);
  EXPECT_THROW(filters.Select("--op", "fld1,"), std::invalid_argument);
  // A mnemonic a value operation also has selects both.
  filters.Select("--op", "fist");
  EXPECT_EQ(filters.ops.count(conformance::Op::Fist), 1U);
  EXPECT_EQ(filters.instructions.size(), 1U);
}

}  // namespace
