// A table's C1 marks judged by a run: the promise in a table's header makes
// an unmarked line expect C1 clear. Each test of the CI reports keeps its own
// first records, whatever the run's budget. Known failures: what each kind of
// pattern fits, what a malformed one is told, and a run's own mismatches
// written as known failures that pass it. A subject that dies on a case.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

#include "conformance/Baseline.h"
#include "conformance/Expectations.h"
#include "conformance/Report.h"
#include "conformance/TableRun.h"
#include "explain/RecordingEngine.h"
#include "x87/ModelX87Engine.h"
#if defined(X87_HARDWARE_ENGINE)
#include "x87/HardwareX87Engine.h"
#endif

namespace {

// 1.5 rounded up to an integer: 2, rounded up in magnitude (C1 set).
constexpr const char* kRoundedUp = "rint 64 up 3FFF:C000000000000000 - -> 4000:8000000000000000 p";
// 1.5 rounded down: 1, C1 clear.
constexpr const char* kRoundedDown =
    "rint 64 dn 3FFF:C000000000000000 - -> 3FFF:8000000000000000 p";

conformance::TableRun RunTable(const std::string& table, long maxRecords = 0) {
  const x87::ModelX87Engine model;
  conformance::TableRunner runner({&model}, {}, maxRecords);
  std::istringstream in(table);
  runner.Read(in, "table");
  return runner.Result();
}

TEST(TableRun, CIsJudgedByTheTablesPromise) {
  const struct {
    std::string table;
    long long mismatches;
  } cases[] = {
      // No promise: unmarked lines are not judged on C1.
      {std::string(kRoundedUp) + "\n" + kRoundedDown + "\n", 0},
      // Marked where set: both agree.
      {std::string("# C1 shown as ^\n") + kRoundedUp + "^\n" + kRoundedDown + "\n", 0},
      // Promised but unmarked: the rounding up is a mismatch.
      {std::string("# C1 shown as ^\n") + kRoundedUp + "\n" + kRoundedDown + "\n", 1},
      // Marked wrongly, with or without the promise.
      {std::string(kRoundedDown) + "^\n", 1},
  };
  for (const auto& c : cases) {
    const conformance::TableRun run = RunTable(c.table);
    EXPECT_EQ(run.mismatches, c.mismatches) << c.table;
  }
  const conformance::TableRun wrong = RunTable(std::string("# C1 shown as ^\n") + kRoundedUp);
  ASSERT_EQ(wrong.records.size(), 1U);
  EXPECT_EQ(wrong.records[0].extra.Letters(), "^");
  EXPECT_EQ(wrong.records[0].got.flags.Letters(), "p^");
}

// Seven lines each of a wrong result and of wrong flags in one cell, one
// wrong result in another; the run keeps one record.
TEST(TableRun, EachCellKeepsItsFirstRecordsOfEachKind) {
  std::string table;
  const std::string wrongResult = std::string(kRoundedUp).replace(41, 1, "9");  // 4009:...
  const std::string wrongFlags = std::string(kRoundedUp).replace(60, 1, "zp");
  for (int i = 0; i < 7; ++i) table += wrongResult + "\n" + wrongFlags + "\n";
  table += std::string(kRoundedDown).replace(41, 1, "9") + "\n";
  const conformance::TableRun run = RunTable(table, 1);
  ASSERT_EQ(run.records.size(), 1U);
  const auto& cells = run.summaries.at(0).cells;
  const conformance::Cell& up = cells.at(
      {conformance::Op::Rint, x87::PrecisionControl::Extended64, x87::RoundingControl::Up});
  EXPECT_EQ(up.wrongResults, 7);
  EXPECT_EQ(up.wrongFlagsOnly, 7);
  ASSERT_EQ(up.first.size(), 2 * conformance::Cell::kFirstKept);
  long long line = 0;
  std::size_t ofResults = 0;
  for (const conformance::Mismatch& m : up.first) {
    EXPECT_GT(m.line, line);  // the first of each kind, in order
    line = m.line;
    ofResults += m.got.result != m.expected.result ? 1 : 0;
  }
  EXPECT_EQ(line, 2 * conformance::Cell::kFirstKept);  // none after the first ten lines
  EXPECT_EQ(ofResults, conformance::Cell::kFirstKept);
  const conformance::Cell& down = cells.at(
      {conformance::Op::Rint, x87::PrecisionControl::Extended64, x87::RoundingControl::Down});
  ASSERT_EQ(down.first.size(), 1U);
  EXPECT_EQ(down.first[0].line, 15);
}

#if !defined(_WIN32)
// An engine under test that lacks the divide, as an emulator may lack an
// instruction: the signal the processor would raise.
class DiesOnDivide final : public explain::RecordingEngine {
 public:
  explicit DiesOnDivide(x87::X87Engine& inner) : RecordingEngine(inner) {}
  std::string_view Name() const override { return "dies-on-div"; }
  x87::ExtendedResult Divide(x87::Extended80, x87::Extended80, x87::ControlWord) const override {
    raise(SIGILL);
    return {};
  }
};

// A line of the table as the model completes it.
std::string Completed(const std::string& operands) {
  const x87::ModelX87Engine model;
  const conformance::Case c = *conformance::ParseCase(operands + " -> 0000:0000000000000000 -");
  return conformance::Format(c, conformance::Run(c, model));
}

TEST(TableRun, ASubjectThatDiesOnOneCaseFailsItAndRunsTheRest) {
  x87::ModelX87Engine model;
  DiesOnDivide subject(model);
  const std::string table =
      Completed("add 64 ne 3FFF:8000000000000000 3FE1:8000000000000000") + "\n" +
      Completed("div 24 up 3FFF:8000000000000000 4000:C000000000000000") + "\n" +
      Completed("add 24 up 3FFF:8000000000000000 3FE1:8000000000000000") + "\n" +
      Completed("sqrt 53 dn 4000:8000000000000000 -") + "\n";
  conformance::TableRunner runner({&subject, &model}, {}, 0);
  std::istringstream in(table);
  ASSERT_TRUE(runner.Read(in, "table"));
  const conformance::TableRun& run = runner.Result();
  EXPECT_EQ(run.cases, 4);
  EXPECT_EQ(run.mismatches, 1);
  EXPECT_EQ(run.Passed(), 7);
  ASSERT_EQ(run.records.size(), 1U);
  const conformance::Mismatch& died = run.records[0];
  EXPECT_EQ(died.line, 2);
  EXPECT_EQ(died.engine, "dies-on-div");
  EXPECT_EQ(died.signal, "SIGILL");
  EXPECT_EQ(died.difference, "the subject raised SIGILL on div");
  EXPECT_EQ(run.summaries[0].mismatches, 1);
  EXPECT_EQ(run.summaries[1].mismatches, 0);  // the model, unguarded, unharmed

  std::ostringstream text, json;
  conformance::WriteReport(text, run, {});
  EXPECT_NE(text.str().find("table line 2: div 24 up"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\n  dies-on-div: the subject raised SIGILL on div\n"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("7 passed, 1 failed"), std::string::npos) << text.str();
  conformance::WriteReport(json, run, {conformance::ReportFormat::Json});
  EXPECT_NE(json.str().find("\"line\": 2, \"engine\": \"dies-on-div\""), std::string::npos)
      << json.str();
  EXPECT_NE(json.str().find("\"result\": \"SIGILL\""), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"signal\": \"SIGILL\""), std::string::npos) << json.str();
}

// A case that died is a known failure like any other: the baseline names
// the signal as its result, and fed back the run passes.
TEST(TableRun, ACaseThatDiedIsWrittenAsAKnownFailure) {
  x87::ModelX87Engine model;
  DiesOnDivide subject(model);
  const std::string table =
      Completed("div 24 up 3FFF:8000000000000000 4000:C000000000000000") + "\n" +
      Completed("add 24 up 3FFF:8000000000000000 3FE1:8000000000000000") + "\n";
  conformance::TableRunner first({&subject}, {}, 0);
  std::istringstream in(table);
  ASSERT_TRUE(first.Read(in, "table"));
  std::ostringstream written;
  conformance::WriteBaseline(written, first.Result());
  EXPECT_NE(written.str().find("\ndiv * * result SIGILL\n"), std::string::npos) << written.str();
  std::istringstream file(written.str());
  conformance::Expectations known = conformance::Expectations::Read(file, "known.txt");
  conformance::TableRunner again({&subject}, {}, 0, {nullptr, "", &known});
  std::istringstream in2(table);
  ASSERT_TRUE(again.Read(in2, "table"));
  EXPECT_EQ(again.Result().mismatches, 0);
  EXPECT_EQ(again.Result().expected, 1);
}

#if defined(X87_HARDWARE_ENGINE)
// The host's unit dying in the middle of an operation: after an add under
// the case's own word (which the engine then takes as loaded) and with
// values pushed, an invalid opcode. The next case under that word must
// still run under it: 1 + 2^-30 rounds up at 24 bits, not at 64.
class HardwareDiesOnDivide final : public explain::RecordingEngine {
 public:
  explicit HardwareDiesOnDivide(x87::X87Engine& inner) : RecordingEngine(inner), inner_(inner) {}
  x87::ExtendedResult Divide(x87::Extended80 a, x87::Extended80 b,
                             x87::ControlWord word) const override {
    inner_.Add(a, b, word);
    asm volatile("fld1\n\tfld1\n\tud2" : : : "st", "st(1)");
    return {};
  }

 private:
  x87::X87Engine& inner_;
};

TEST(TableRun, TheHostsUnitRunsOnRightAfterDyingMidOperation) {
  x87::HardwareX87Engine hardware;
  HardwareDiesOnDivide subject(hardware);
  const std::string table =
      Completed("add 64 ne 3FFF:8000000000000000 3FE1:8000000000000000") + "\n" +
      Completed("div 24 up 3FFF:8000000000000000 3FE1:8000000000000000") + "\n" +
      Completed("add 24 up 3FFF:8000000000000000 3FE1:8000000000000000") + "\n" +
      Completed("add 64 ne 3FFF:8000000000000000 3FE1:8000000000000000") + "\n";
  conformance::TableRunner runner({&subject}, {}, 0);
  std::istringstream in(table);
  ASSERT_TRUE(runner.Read(in, "table"));
  const conformance::TableRun& run = runner.Result();
  EXPECT_EQ(run.cases, 4);
  ASSERT_EQ(run.records.size(), 1U);
  EXPECT_EQ(run.records[0].line, 2);
  EXPECT_EQ(run.records[0].difference, "the subject raised SIGILL on div");
}
#endif
#endif
conformance::Expectations Patterns(const std::string& text) {
  std::istringstream in(text);
  return conformance::Expectations::Read(in, "known.txt");
}

conformance::CaseFlags Flags(unsigned bits, bool c1 = false) {
  return {x87::X87Flags::FromBits(bits), c1};
}

// A flags pattern names each side exactly, or with "+" the letters among
// others; a side it does not name must be right.
TEST(KnownFailures, AFlagsPatternNamesSetsExactlyOrAmongOthers) {
  constexpr unsigned d = 0x02, p = 0x20, u = 0x10;
  const struct {
    const char* detail;
    conformance::CaseFlags missing, extra;
    bool fits;
  } cases[] = {
      {"missing:d", Flags(d), {}, true},
      {"missing:d", Flags(d, true), {}, false},
      {"missing:d", Flags(d), Flags(p), false},
      {"missing:d+", Flags(d), {}, true},
      {"missing:d+", Flags(d, true), {}, true},
      {"missing:d+", Flags(d | u), {}, true},
      {"missing:d+", Flags(0, true), {}, false},
      {"missing:d+", Flags(d), Flags(p), false},
      {"missing:d^", Flags(d, true), {}, true},
      {"extra:p", {}, Flags(p), true},
      {"extra:p", Flags(d), Flags(p), false},
      {"missing:d,extra:p", Flags(d), Flags(p), true},
      {"missing:d,extra:p", Flags(d), {}, false},
      {"missing:d,extra:p+", Flags(d), Flags(u | p), true},
      {"missing:d+,extra:p", Flags(d | u), Flags(u | p), false},
      {"*", Flags(d), Flags(p), true},
  };
  conformance::Case c{};
  c.op = conformance::Op::Add;
  for (const auto& k : cases) {
    conformance::Expectations e = Patterns(std::string("add * * flags ") + k.detail);
    EXPECT_EQ(e.Match(c, "", k.missing, k.extra, false) != nullptr, k.fits)
        << k.detail << " on missing " << k.missing.Letters() << ", extra " << k.extra.Letters();
  }
}

TEST(KnownFailures, AMalformedPatternSaysWhatIsWrong) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"mull * * * *", "line 1: unknown operation 'mull'"},
      {std::string("mu\0l * * * *", 12), "unknown operation 'mu\\0l'"},
      {"# a comment\n" + std::string(100, 'm') + " * * * *", "line 2: unknown operation 'mmmm"},
      {"add * *", "expected 5 fields, OP PC RC KIND DETAIL, or 4 for a unit case"},
      {"add * * last-place", "only the transcendentals (fsin ... fyl2xp1) have a last-place"},
      {"fsin * * last-place more", "a last place takes no detail but '*'"},
      {"* * * flags missing:", "a flags detail is"},
      {"* * * flags missing:d++", "a flags detail is"},
      {"* * * flags extra:p,missing:d", "a flags detail is"},
      {"* * * flags missing:pd", "a flags detail is"},
      {"unit fld SW", "expected 4 fields for a unit case, unit INSTRUCTION FIELD DETAIL"},
      {"unit fldd SW SF", "no instruction is named like 'fldd'"},
      {"unit * XW *", "no field is named like 'XW'"},
      {"unit * SW XF",
       "SW's detail is * or a comma list of IE DE ZE OE UE PE SF ES C0 C1 C2 TOP C3 B"},
      {"unit * SW SF,", "SW's detail"},
      {"unit * CW SF", "CW's detail is * or a comma list of IM DM ZM OM UM PM PC RC IC"},
      {"unit * * C1", "the fields like '*' differ in different ways"},
      {"unit * *W C1", "the fields like '*W' differ in different ways"},
      {"unit * R* up", "a register's detail is *, sign, exponent, last-place or more"},
      {"unit * R* sign+", "a register's detail"},
      {"unit * result done",
       "the result's detail is *, ok, fault, undefined, unsupported or the signal"},
      {"unit * MEM last-place", "MEM takes no detail but '*'"},
  };
  for (const auto& c : cases) {
    try {
      Patterns(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::invalid_argument& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.text;
      EXPECT_LT(std::string(error.what()).size(), 300U) << c.text;
    }
  }
  EXPECT_EQ(
      Patterns("unit fld* SW SF\nunit * TW *\nunit f*p R* last-place\nunit * SW C1,PE+\n"
               "unit fnstsw MEM *\nunit * EFLAGS ZF,CF\nunit * result fault\nunit * TW R0,R7\n")
          .All()
          .size(),
      8U);
}

const std::string kEmpty =
    " 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 "
    "0000:0000000000000000 0000:0000000000000000 0000:0000000000000000 0000:0000000000000000";
// fld1 from fninit's state, as the model gives it, then as subjects wrong in
// one way or another give it.
const std::string kFld1 = "unit D9E8 - 0000 037F 0000 FFFF 0000" + kEmpty + " -> ok = = = ";
const std::string kRight = kFld1 + "3800 3FFF 01E8 = = = = = = = 3FFF:8000000000000000";
const std::string kWrongC1 = kFld1 + "3A00 3FFF 01E8 = = = = = = = 3FFF:8000000000000000";
const std::string kWrongC1AndSign = kFld1 + "3A00 3FFF 01E8 = = = = = = = BFFF:8000000000000000";
const std::string kWrongTag = kFld1 + "3800 7FFF 01E8 = = = = = = = 3FFF:8000000000000000";
const std::string kFault =
    "unit D9E8 - 0000 037F 0000 FFFF 0000" + kEmpty + " -> fault = = = = = = = = = = = = = =";

conformance::TableRun RunSubject(const std::string& table, conformance::Expectations* known) {
  const x87::ModelX87Engine model;
  conformance::TableRunner runner({&model}, {}, 0, {&model, "subject", known});
  std::istringstream in(table);
  runner.Read(in, "table");
  return runner.Result();
}

// A unit case is a known failure when each field it differs in fits a
// pattern for its instruction, or its result does.
TEST(KnownFailures, UnitPatternsCoverEachFieldACaseDiffersIn) {
  const struct {
    std::string subject;
    const char* patterns;
    long long failed;
  } cases[] = {
      {kWrongC1, "unit fld1 SW C1", 0},
      {kWrongC1, "unit fld* SW *", 0},
      {kWrongC1, "unit fld SW C1", 1},  // fld is another instruction
      {kWrongC1, "unit * SW C1+", 0},
      {kWrongC1, "unit * SW C1,PE", 1},  // exactly C1 and PE
      {kWrongC1, "unit * SW PE+", 1},
      {kWrongC1AndSign, "unit fld1 SW C1", 1},  // the register is no known failure
      {kWrongC1AndSign, "unit fld1 SW C1\nunit fld1 R* sign", 0},
      {kWrongC1AndSign, "unit fld1 SW C1\nunit fld1 R7 exponent", 1},
      {kWrongC1AndSign, "unit * * *", 0},
      {kWrongTag, "unit * TW R7", 0},
      {kWrongTag, "unit * TW R6", 1},
      {kFault, "unit * result fault", 0},  // the rest follows from the result
      {kFault, "unit * SW *\nunit * TW *\nunit * FOP *\nunit * R* *", 1},
      {kWrongC1, "* * * * *", 1},  // value patterns fit value cases alone
  };
  for (const auto& c : cases) {
    conformance::Expectations known = Patterns(c.patterns);
    const conformance::TableRun run = RunSubject(c.subject + "\n" + kRight + "\n", &known);
    EXPECT_EQ(run.mismatches, c.failed) << c.patterns << "\non " << c.subject;
    EXPECT_EQ(run.expected, 1 - c.failed) << c.patterns;
  }
}

// A transcendental's result one unit in the last place off, its flags and
// C2 right, is a kind of its own that `OP PC RC last-place` accepts; further
// off, with a flag wrong or with C2 wrong, it is a real mismatch.
TEST(KnownFailures, ATranscendentalsLastPlaceIsAKindOfItsOwn) {
  const x87::ModelX87Engine model;
  const x87::Extended80 x = x87::Extended80::FromBits(0x3FFF, 0xC000000000000000ULL);  // 1.5
  const x87::ReducedResult sine = model.Sine(x, x87::ControlWord(x87::ControlWord::kPowerOn));
  ASSERT_TRUE(sine.flags.Has(x87::X87Flag::Precision));
  const auto line = [&](std::int64_t ulps, const char* tail) {
    const x87::Extended80 v = x87::Extended80::FromBits(
        sine.signExponent, sine.significand + static_cast<std::uint64_t>(ulps));
    return "fsin 64 ne " + x.ToString() + " - -> " + v.ToString() + tail + "\n";
  };
  // The binade's edge: 1 - 2^-64 and 1, one ulp apart across it.
  const std::string belowOne = "3FFE:FFFFFFFFFFFFFFFF", one = "3FFF:8000000000000000";
  const auto atan = [&](const std::string& result) {
    const x87::ExtendedResult r = model.Arctangent(
        x87::Extended80::FromBits(0x3FFF, 0x8000000000000000ULL),
        x87::Extended80::FromBits(0x3FFF, 0x8000000000000000ULL), x87::ControlWord(0x037F));
    return "fpatan 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> " + result + " " +
           (r.flags.None() ? "-" : r.flags.Letters()) + "\n";
  };
  const struct {
    std::string subject;
    bool lastPlace;
  } cases[] = {
      {line(1, " c2=0 p"), true},
      {line(-1, " c2=0 p"), true},
      {line(2, " c2=0 p"), false},
      {line(1, " c2=0 -"), false},  // PE missing
      {line(1, " c2=1 p"), false},  // C2 wrong
      {line(0, " c2=1 p"), false},
      // Out of range the operand is the result, exactly.
      {"fsin 64 ne 403E:8000000000000000 - -> 403E:8000000000000001 c2=1 -\n", false},
      // A denormal is its own sine, exactly.
      {"fsin 64 ne 0000:0000000000000003 - -> 0000:0000000000000002 c2=0 dup\n", false},
  };
  for (const auto& c : cases) {
    conformance::Expectations known = Patterns("fsin * * last-place");
    const conformance::TableRun run = RunSubject(c.subject, &known);
    EXPECT_EQ(run.expected, c.lastPlace ? 1 : 0) << c.subject;
    EXPECT_EQ(run.mismatches, c.lastPlace ? 0 : 1) << c.subject;
    const conformance::TableRun unexpected = RunSubject(c.subject, nullptr);
    ASSERT_EQ(unexpected.groups.size(), 1U) << c.subject;
    EXPECT_EQ(unexpected.groups[0].signature.find("fsin last-place") != std::string::npos,
              c.lastPlace)
        << unexpected.groups[0].signature;
  }
  // pi/4 rounded, and one ulp from it; a bit-exact operation's one ulp stays
  // a wrong result.
  const std::string quarterPi =
      model.Arctangent(x87::Extended80::FromBits(0x3FFF, 0x8000000000000000ULL),
                       x87::Extended80::FromBits(0x3FFF, 0x8000000000000000ULL),
                       x87::ControlWord(0x037F))
          .value()
          .ToString();
  conformance::Expectations known = Patterns("* * * last-place");
  std::string nearQuarterPi = quarterPi;
  nearQuarterPi.back() = nearQuarterPi.back() == '0' ? '1' : static_cast<char>(nearQuarterPi.back() - 1);
  EXPECT_EQ(RunSubject(atan(nearQuarterPi), &known).expected, 1);
  EXPECT_EQ(conformance::ResultDifference(belowOne, one), "last-place");
  EXPECT_EQ(conformance::ResultDifference(one + " " + belowOne + " c2=0", belowOne + " " + one + " c2=0"),
            "last-place");
  EXPECT_EQ(conformance::ResultDifference(one + " c2=0", one + " c2=1"), "more");
  EXPECT_EQ(RunSubject("add 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> "
                       "4000:8000000000000001 -\n",
                       &known)
                .mismatches,
            1);
}

// What --write-expect writes: every mismatch, known failure or not, as
// patterns --expect takes and that pass the same run, `*` only where a
// fault came under every precision or rounding the run had.
TEST(KnownFailures, ARunsBaselinePassesTheSameRun) {
  const std::string table =
      "# C1 shown as ^\n"
      // rint 1.5: its flags wrong under two roundings, its result under a third.
      "rint 64 up 3FFF:C000000000000000 - -> 4000:8000000000000000 p\n"
      "rint 53 up 3FFF:C000000000000000 - -> 4000:8000000000000000 p\n"
      "rint 64 dn 3FFF:C000000000000000 - -> 3FFF:8000000000000001 p\n"
      "rint 64 tz 3FFF:C000000000000000 - -> 3FFF:8000000000000000 p\n"
      // the flags wrong both ways, under the one rounding add ran under.
      "add 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> 4000:8000000000000000 p\n" +
      kWrongC1AndSign + "\n" + kFault + "\n" + kRight + "\n";
  conformance::Expectations known = Patterns("rint * * result *");
  const conformance::TableRun first = RunSubject(table, &known);
  EXPECT_EQ(first.mismatches, 5);
  EXPECT_EQ(first.expected, 1);
  std::ostringstream written;
  conformance::WriteBaseline(written, first);
  const std::string file = written.str();
  for (const char* pattern :
       {"\nrint 53 * flags missing:^\nrint 64 up flags missing:^\n",
        "\nrint 64 dn result last-place\n", "\nadd * * flags extra:p\n", "\nunit fld1 SW C1\n",
        "\nunit fld1 R* sign\n", "\nunit fld1 result fault\n",
        "# 2 case(s), first table line 2: rint 64 up"})
    EXPECT_THAT(file, testing::HasSubstr(pattern));
  conformance::Expectations baseline = Patterns(file);
  const conformance::TableRun again = RunSubject(table, &baseline);
  EXPECT_EQ(again.mismatches, 0) << file;
  EXPECT_EQ(again.expected, 6);
  for (const conformance::Expectation& e : baseline.All()) EXPECT_NE(e.matched, 0) << e.text;
}

}  // namespace
