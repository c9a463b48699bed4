// A table's C1 marks judged by a run: the promise in a table's header makes
// an unmarked line expect C1 clear. Each test of the CI reports keeps its own
// first records, whatever the run's budget.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "conformance/TableRun.h"
#include "x87/ModelX87Engine.h"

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

}  // namespace
