#pragma once

#include <array>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "x87/X87Engine.h"
#include "conformance/Case.h"

namespace conformance {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

using x87::PrecisionControl;
using x87::RoundingControl;
using x87::Op;

// Which cases of the tables to run; an empty set lets every value through.
struct Filters {
  std::set<Op> ops;
  std::set<PrecisionControl> precisions;
  std::set<RoundingControl> roundings;
  bool Accepts(const conformance::Case& c) const;
  // Sets the filter an option names (--op, --pc, --rc) from a comma list of
  // the tables' names; throws std::invalid_argument naming what is wrong.
  void Select(std::string_view option, std::string_view list);
};

// One case an engine got wrong, where it stands in which table.
struct Mismatch {
  std::string source;
  long long line = 0;
  std::string text;  // the line as the table has it
  std::string engine;
  conformance::Outcome expected;
  conformance::Outcome got;
  x87::X87Flags missing;  // expected but not raised
  x87::X87Flags extra;    // raised but not expected
};

struct Unreadable {
  std::string source;
  long long line = 0;
  std::string text;
  std::string why;
};

// Per engine: counts by operation, precision and rounding, and by flag.
struct Cell {
  long cases = 0;
  long wrongResults = 0;
  long wrongFlagsOnly = 0;
};
struct EngineSummary {
  std::string engine;
  std::map<std::tuple<Op, PrecisionControl, RoundingControl>, Cell> cells;
  std::array<long, 6> missing{};  // by flag bit, i d z o u p
  std::array<long, 6> extra{};
  long mismatches = 0;
};

struct TableRun {
  long long cases = 0;
  long long mismatches = 0;
  std::vector<Mismatch> records;  // the first ones, as many as asked for
  // Every line that could not be read is counted; the first few are kept,
  // so that memory stays flat whatever the input.
  static constexpr std::size_t kUnreadableKept = 20;
  long long unreadableLines = 0;
  std::vector<Unreadable> unreadable;
  std::vector<EngineSummary> summaries;
  // Case-engine pairs that agreed and that did not.
  long long Passed() const {
    return cases * static_cast<long long>(summaries.size()) - mismatches;
  }
};

// Runs each accepted case of the tables it reads on every engine given.
class TableRunner {
 public:
  TableRunner(std::vector<const x87::X87Engine*> engines, Filters filters, long maxRecords);
  // Reads one table; false when reading failed part-way. A table whose
  // header says the generator wrote it must end with the generator's
  // trailer, which counts its cases: one cut short is unreadable at its end.
  bool Read(std::istream& in, const std::string& source);
  const TableRun& Result() const { return run_; }

 private:
  std::vector<const x87::X87Engine*> engines_;
  Filters filters_;
  long maxRecords_;
  TableRun run_;
};

}  // namespace conformance
