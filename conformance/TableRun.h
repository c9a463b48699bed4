#pragma once

#include <array>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "conformance/Case.h"
#include "conformance/Expectations.h"
#include "conformance/StateBits.h"
#include "conformance/StateCase.h"
#include "conformance/SubjectGuard.h"
#include "x87/X87Engine.h"

namespace cli {
struct CommandLine;
}

namespace conformance {

// Which cases of the tables to run; an empty set lets every value through.
// --op names value operations and unit instructions alike: a value case
// passes by its operation, a unit case by its instruction's mnemonic.
struct Filters {
  bool byOperation = false;  // an --op filter given
  std::set<Op> ops;
  std::vector<std::string> instructions;  // mnemonics, '*' for any run of characters
  std::set<PrecisionControl> precisions;
  std::set<RoundingControl> roundings;
  bool Accepts(const conformance::Case& c) const;
  // A unit case, by its instruction and its control word before.
  bool AcceptsUnit(std::uint16_t opcode, x87::ControlWord word) const;
  // Sets the filter an option names (--op, --pc, --rc) from a comma list of
  // the tables' names (for --op, operations, instructions with '*', or
  // "unit" for every unit case); throws std::invalid_argument naming what
  // is wrong.
  void Select(std::string_view option, std::string_view list);
  // The filters --op, --pc and --rc of a command line; throws UsageError.
  static Filters Of(const cli::CommandLine& line);
};

// One case an engine got wrong, where it stands in which table.
struct Mismatch {
  std::string source;
  long long line = 0;
  std::string text;  // the line as the table has it
  std::string engine;
  conformance::Outcome expected;
  conformance::Outcome got;
  conformance::CaseFlags missing;  // expected but not raised (C1: expected set, found clear)
  conformance::CaseFlags extra;    // raised but not expected
  // The case's operation, precision and rounding.
  conformance::Op op = conformance::Op::Add;
  x87::PrecisionControl precision = x87::PrecisionControl::Extended64;
  x87::RoundingControl rounding = x87::RoundingControl::NearestEven;
  // For a wrong result, how it differs (ResultDifference); empty otherwise.
  std::string difference;
  // A whole-unit case: `expected` and `got` hold the state after it,
  // `difference` the fields that differ with what the side under test gave,
  // `fields` the same with both sides and how they differ.
  bool unit = false;
  std::string instruction;  // its mnemonic
  std::vector<FieldDifference> fields;
  StateCase unitExpected, unitGot;
  // The signal the side under test raised on the case ("SIGILL"), also its
  // `got.result`, with `difference` saying so; empty where it returned.
  std::string signal = {};
  // A wrong result (for a unit case, any wrong state), not the flags alone.
  bool OfResult() const { return unit || got.result != expected.result; }
};

// Mismatches one known-failure pattern would cover, with the precisions
// and roundings a value case's came under: what --write-expect writes.
struct BaselineGroup {
  bool unit = false;
  std::string op;      // the operation; a unit case's instruction
  std::string kind;    // result or flags; a unit case's field (R* for a register)
  std::string detail;  // as a pattern writes it
  std::set<std::pair<PrecisionControl, RoundingControl>> cells;
  long long count = 0;
  Mismatch first;
};

// Mismatches alike: the same engine, operation and kind of fault (for a
// result how it differs, for flags which are missing and extra), with how
// many there were and the first of them.
struct MismatchGroup {
  std::string signature;
  long long count = 0;
  Mismatch first;
};

struct Unreadable {
  std::string source;
  long long line = 0;
  std::string text;
  std::string why;
};

// Per engine: counts by operation, precision and rounding, and by flag.
// A cell is one test of the CI reports, which show its first records of
// each kind whatever the run's own record budget.
struct Cell {
  static constexpr std::size_t kFirstKept = 5;  // of wrong results, and of wrong flags
  long cases = 0;
  long wrongResults = 0;
  long wrongFlagsOnly = 0;
  long lastPlace = 0;  // of the wrong results, a transcendental's last place only (LastPlaceOnly)
  long expected = 0;                  // mismatches a known failure fits
  std::vector<long long> expectedBy;  // the lines of the patterns that fit them
  std::vector<Mismatch> first;
};
struct EngineSummary {
  std::string engine;
  std::map<std::tuple<Op, PrecisionControl, RoundingControl>, Cell> cells{};
  std::array<long, 6> missing{};  // by flag bit, i d z o u p
  std::array<long, 6> extra{};
  Cell unit{};                                   // the whole-unit cases: their wrong results
  std::map<std::string, Cell> unitByMnemonic{};  // the same by instruction
  long mismatches = 0;
};

// A table read, or one that could not be: its unreadable lines counted
// (those of its end too: cut short, or spliced with another) and why it
// could not be opened or read to its end, if it could not.
struct TableRead {
  std::string source;
  long long unreadableLines = 0;
  std::string cannotRead;
};

struct TableRun {
  // What each record's expected side is: the table's, or a reference engine's.
  std::string expectedFrom = "the table";
  long long cases = 0;
  long long mismatches = 0;               // those no known failure fits
  long long expected = 0;                 // those one does
  std::vector<Expectation> expectations;  // with what each matched
  std::string expectationsSource;         // the file they were read from
  std::string expectationsUnreadable;     // why it could not be read: nothing was run
  std::vector<Mismatch> records;          // the first ones, as many as asked for
  std::vector<MismatchGroup> groups;      // every mismatch, in order of first appearance
  // Every mismatch, a known failure or not, in order of first appearance.
  std::vector<BaselineGroup> baseline;
  // Every line that could not be read is counted; the first few are kept,
  // so that memory stays flat whatever the input.
  static constexpr std::size_t kUnreadableKept = 20;
  long long unreadableLines = 0;
  std::vector<Unreadable> unreadable;
  std::vector<EngineSummary> summaries;
  std::vector<TableRead> tables;
  // Case-engine pairs that agreed and that did not.
  long long Passed() const {
    return cases * static_cast<long long>(summaries.size()) - mismatches - expected;
  }
};

// Whose results a run checks against whose: by default each engine's
// against the table's expected results; with a reference, the table's
// results (a subject's, computed by some harness of its own) against the
// reference engine's. `label` names the side under test in records and
// summaries: an engine run under an emulator, or the subject.
struct Judging {
  const x87::X87Engine* reference = nullptr;
  std::string label;
  // Known failures: mismatches they fit are counted as expected, not failed.
  Expectations* expectations = nullptr;
};

// Runs each accepted case of the tables it reads on every engine given.
class TableRunner {
 public:
  TableRunner(std::vector<const x87::X87Engine*> engines, Filters filters, long maxRecords,
              Judging judging = {});
  // Reads one table; false when reading failed part-way. A table whose
  // header says the generator wrote it must end with the generator's
  // trailer, which counts its cases: one cut short is unreadable at its end.
  bool Read(std::istream& in, const std::string& source);
  // A table that could not be opened or read to its end, and why.
  void CannotRead(const std::string& source, const std::string& why);
  const TableRun& Result() const { return run_; }

 private:
  std::vector<const x87::X87Engine*> engines_;
  Filters filters_;
  long maxRecords_;
  Judging judging_;
  TableRun run_;
  std::map<std::string, std::size_t> groupIndex_;
  std::map<std::tuple<bool, std::string, std::string, std::string>, std::size_t> baselineIndex_;
  void AddToBaseline(const Mismatch& m, std::string op, std::string kind, std::string detail);
  // Per engine, each cell's place in the summary's map, by operation x PC x RC.
  std::map<std::size_t, std::vector<Cell*>> cellIndex_;
  // Around every call into an engine under test but the model, this
  // project's own, whose fault should stop the run; none with a reference.
  std::optional<SubjectGuard> guard_;
  std::vector<bool> guarded_;  // by engine
  Cell& CellOf(std::size_t engine, const Case& c);
  // A mismatch no known failure fits: grouped, counted, and kept among the
  // run's first records and its cell's.
  void Record(Mismatch mismatch, const std::string& signature, Cell& cell);
  // One a known failure fits, and which.
  void CountExpected(const std::vector<const Expectation*>& patterns, Cell& cell);
  // Calls `call` on engine `e`, through the guard where it has one: 0, or
  // the signal that ended it.
  template <class Call>
  int Guarded(std::size_t e, Call& call) {
    if (!guarded_[e]) return call(), 0;
    return guard_->Run(call);
  }
  // Sets engine `e` up again after a signal ended a call into it.
  void Reopen(std::size_t e);
  // Counts and records a value case on which engine `e` raised `signal`
  // during `what` ("div") in `cell`.
  void Died(std::size_t e, Mismatch mismatch, const std::string& what, int signal, Cell& cell);
  // Per engine, its unit (nullptr where it has none) and each unit cell's
  // place in its summary's map, by opcode.
  std::vector<UnitExecute> units_;
  std::map<std::size_t, std::vector<Cell*>> unitCellIndex_;
  Cell& UnitCellOf(std::size_t engine, std::uint16_t opcode);
  void RunStateCase(const StateCaseBits& bits, const std::string& source, long long number,
                    const std::string& line);
};

}  // namespace conformance
