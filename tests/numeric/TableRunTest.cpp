// A table's C1 marks judged by a run: the promise in a table's header makes
// an unmarked line expect C1 clear.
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

conformance::TableRun RunTable(const std::string& table) {
  const x87::ModelX87Engine model;
  conformance::TableRunner runner({&model}, {}, 0);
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

}  // namespace
