// A table's C1 marks judged by a run: the promise in a table's header makes
// an unmarked line expect C1 clear. Each test of the CI reports keeps its own
// first records, whatever the run's budget.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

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
  const conformance::Cell& up =
      cells.at({x87::Op::Rint, x87::PrecisionControl::Extended64, x87::RoundingControl::Up});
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
  const conformance::Cell& down =
      cells.at({x87::Op::Rint, x87::PrecisionControl::Extended64, x87::RoundingControl::Down});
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

}  // namespace
