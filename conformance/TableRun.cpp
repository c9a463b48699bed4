/*
 * Runs tables of conformance cases against x87 engines and gathers the disagreements. Read takes a
 * table line by line, tells unit cases (whole states) from value cases (one operation), drops what
 * the filters refuse and runs the rest on each engine under an open series. A first comparison by
 * bits lets agreements pass quickly; a case that fails it is parsed in full, compared in the
 * table's notation, entered in the baseline, and then counted either as expected or as a mismatch.
 * Counts, groups and records build up in run_ over all tables read, while the index members only
 * find entries in it quickly.
 */
#include "conformance/TableRun.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <stdexcept>

#include "cli/CommandLine.h"
#include "conformance/ControlLists.h"
#include "conformance/EchoedText.h"
#include "conformance/HexText.h"
#include "conformance/StateBits.h"
#include "conformance/StateFields.h"
#include "conformance/UnitMnemonic.h"
#include "conformance/Wildcard.h"
#include "x87/X87Series.h"

namespace conformance {

// An empty set of precisions or roundings refuses nothing, but an empty set of operations may be a
// choice: "--op unit" selects no value operation. That is why byOperation, not ops.empty(), says
// whether operations are filtered.
bool Filters::Accepts(const conformance::Case& c) const {
  return (!byOperation || ops.count(c.op) != 0) &&
         (precisions.empty() || precisions.count(c.precision) != 0) &&
         (roundings.empty() || roundings.count(c.rounding) != 0);
}

// A unit case has no precision or rounding of its own, so the filters look at the control word it
// starts with.
bool Filters::AcceptsUnit(std::uint16_t opcode, x87::ControlWord word) const {
  if (!(precisions.empty() || precisions.count(word.Precision()) != 0) ||
      !(roundings.empty() || roundings.count(word.Rounding()) != 0))
    return false;
  if (!byOperation) return true;
  // With byOperation set and no patterns, as when --op names only value operations, no unit case
  // passes.
  const std::string_view mnemonic = UnitMnemonic(opcode);
  for (const std::string& pattern : instructions)
    if (WildcardFits(pattern, mnemonic)) return true;
  return false;
}

namespace {

// Looks up each comma-separated item by its exact name and collects the values in a set, so a
// repeated item changes nothing. An empty item, from an empty list or a trailing comma, is looked
// up like the others and throws unless the table has an empty name.
template <class T, std::size_t N>
std::set<T> Named(std::string_view option, std::string_view list,
                  const std::array<std::pair<std::string_view, T>, N>& table) {
  std::set<T> chosen;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item =
        list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    bool known = false;
    for (const auto& [name, value] : table)
      if (item == name) {
        chosen.insert(value);
        known = true;
      }
    if (!known)
      throw std::invalid_argument(std::string(option) + ": no such value " + Quoted(item));
    if (comma == std::string_view::npos) return chosen;
    start = comma + 1;
  }
}

// The unit under test, called through the guard, which says what it raised.
struct GuardedUnit {
  // RunGuardedUnit must have a unit's own signature, which has no room for a guard or for the unit
  // to call. Both reach it through this variable, and the signal comes back the same way.
  SubjectGuard* guard = nullptr;
  UnitExecute unit = nullptr;
  int signal = 0;
};
thread_local GuardedUnit guardedUnit;

int RunGuardedUnit(x87_state* s, std::uint16_t opcode, void* memory, std::uint32_t* eflags) {
  int result = X87_OK;
  // A signal ends the call before the assignment, and the result stays X87_OK. The caller must
  // therefore look at guardedUnit.signal before it believes the result.
  auto call = [&] { result = guardedUnit.unit(s, opcode, memory, eflags); };
  guardedUnit.signal = guardedUnit.guard->Run(call);
  return result;
}

// An instruction as its two bytes: "DC D8".
std::string InstructionBytes(std::uint16_t opcode) {
  // The opcode's high byte is the group, 0 to 7, which makes the first byte when joined to D8: for
  // 0x04D8, D8 | 04 is DC, and the low byte D8 follows.
  return HexDigits(0xD8U | (opcode >> 8), 2) + ' ' + HexDigits(opcode & 0xFFU, 2);
}

// A flags pattern's detail for exactly these flags wrong.
std::string FlagsDetail(const CaseFlags& missing, const CaseFlags& extra) {
  if (extra.None()) return "missing:" + missing.Letters();
  if (missing.None()) return "extra:" + extra.Letters();
  return "missing:" + missing.Letters() + ",extra:" + extra.Letters();
}

// Each item a value operation, a unit instruction (with '*' wildcards,
// which fit operations too) or "unit", every unit case.
void SelectOperations(std::string_view list, std::set<Op>& ops,
                      std::vector<std::string>& instructions) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item =
        list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    // An item may fit value operations and instructions at once and then selects both; it is an
    // error only when it fits neither.
    bool known = false;
    for (const auto& [name, value] : kOperations)
      if (WildcardFits(item, name)) {
        ops.insert(value);
        known = true;
      }
    if (item == "unit" || FitsAnyInstruction(item)) {
      // "unit" is kept as the pattern "*", so AcceptsUnit needs no special case for it.
      instructions.emplace_back(item == "unit" ? "*" : item);
      known = true;
    }
    if (!known)
      throw std::invalid_argument("--op: no such operation or instruction " + Quoted(item) +
                                  " (numeric-cases-generate --list names the operations)");
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

}  // namespace

// Selecting an option again replaces its earlier choice. A bad list leaves the precisions or
// roundings as they were, since Named throws before the assignment; for --op the old choice is
// already gone by then.
void Filters::Select(std::string_view option, std::string_view list) {
  if (option == "--op") {
    byOperation = true;
    ops.clear();
    instructions.clear();
    SelectOperations(list, ops, instructions);
  } else if (option == "--pc") {
    precisions = Named(option, list, kPrecisions);
  } else if (option == "--rc") {
    roundings = Named(option, list, kRoundings);
  } else {
    throw std::invalid_argument("no filter " + std::string(option));
  }
}

Filters Filters::Of(const cli::CommandLine& line) {
  Filters filters;
  for (const char* option : {"--op", "--pc", "--rc"})
    if (line.Has(option)) try {
        filters.Select(option, line.Value(option));
      } catch (const std::invalid_argument& error) {
        // A bad list here was typed on the command line, so it goes on as a usage error with the
        // same text.
        throw cli::UsageError(error.what());
      }
  return filters;
}

// engines_, run_.summaries, guarded_ and units_ run in parallel: index e means the same engine in
// each, and anything that adds to one must add to all.
TableRunner::TableRunner(std::vector<const x87::X87Engine*> engines, Filters filters,
                         long maxRecords, Judging judging)
    : engines_(std::move(engines)),
      filters_(std::move(filters)),
      maxRecords_(maxRecords),
      judging_(std::move(judging)) {
  // The engines passed in are replaced here. The only summary describes the table's side, though
  // the engine that runs is the reference, and it runs without a guard.
  if (judging_.reference != nullptr) {
    // One side under test, the table's, against the one reference engine.
    engines_ = {judging_.reference};
    run_.expectedFrom = "the reference (" + std::string(judging_.reference->Name()) + ")";
    run_.summaries.push_back(
        {.engine = judging_.label.empty() ? std::string("the table") : judging_.label});
    guarded_.assign(1, false);
    units_ = {UnitOf(*judging_.reference)};
    return;
  }
  for (const x87::X87Engine* engine : engines_) {
    run_.summaries.push_back(
        {.engine = judging_.label.empty() ? std::string(engine->Name()) : judging_.label});
    // The engine named "model" is called directly; the others run under the guard.
    guarded_.push_back(engine->Name() != "model");
    units_.push_back(UnitOf(*engine));
  }
  // The guard installs signal handlers for as long as it lives, so it is made only when some
  // engine needs it.
  if (std::find(guarded_.begin(), guarded_.end(), true) != guarded_.end()) guard_.emplace();
}

// Counted in a flat array as cases come, kept by key for the reports.
Cell& TableRunner::CellOf(std::size_t engine, const Case& c) {
  // Four precisions by four roundings for each operation: operation 2, precision 3, rounding 1
  // gives (2 * 4 + 3) * 4 + 1 = 45. The enumerators must stay below 4, and the operations below
  // kOperations.size(), or the index leaves the array.
  const std::size_t at =
      (static_cast<std::size_t>(c.op) * 4 + static_cast<std::size_t>(c.precision)) * 4 +
      static_cast<std::size_t>(c.rounding);
  std::vector<Cell*>& cells = cellIndex_[engine];
  if (cells.empty()) cells.assign(kOperations.size() * 4 * 4, nullptr);
  // The pointer is kept for later cases, which relies on the summary's container leaving its cells
  // in place as others are added.
  if (cells[at] == nullptr)
    cells[at] = &run_.summaries[engine].cells[{c.op, c.precision, c.rounding}];
  return *cells[at];
}

// Groups a mismatch by operation, kind and detail, keeping the first one as the example. Callers
// do this before they ask the expectations, so the baseline holds expected mismatches too.
void TableRunner::AddToBaseline(const Mismatch& m, std::string op, std::string kind,
                                std::string detail) {
  // The size before the push is the index the new group will have. The tuple copies the strings,
  // which leaves them free to be moved into the group below.
  const auto [at, added] =
      baselineIndex_.emplace(std::tuple(m.unit, op, kind, detail), run_.baseline.size());
  if (added)
    run_.baseline.push_back({m.unit, std::move(op), std::move(kind), std::move(detail), {}, 0, m});
  BaselineGroup& group = run_.baseline[at->second];
  ++group.count;
  // Unit mismatches never have their precision and rounding filled in, so only value cases add a
  // cell here.
  if (!m.unit) group.cells.emplace(m.precision, m.rounding);
}

// The case's cell in an engine's counts by instruction, kept by opcode as
// cases come.
Cell& TableRunner::UnitCellOf(std::size_t engine, std::uint16_t opcode) {
  std::vector<Cell*>& cells = unitCellIndex_[engine];
  // Eight groups of 256 second bytes, so opcodes must be below 0x800. Opcodes that share a
  // mnemonic point to the same cell.
  if (cells.empty()) cells.assign(0x800, nullptr);
  if (cells[opcode] == nullptr)
    cells[opcode] = &run_.summaries[engine].unitByMnemonic[std::string(UnitMnemonic(opcode))];
  return *cells[opcode];
}

// On each engine's unit; with a reference, the table's after-states are the
// ones under test. An agreement is told by the bits alone; the case is
// read as text, and its states written, only for a mismatch.
void TableRunner::RunStateCase(const StateCaseBits& bits, const std::string& source,
                               long long number, const std::string& line) {
  ++run_.cases;
  for (std::size_t e = 0; e < engines_.size(); ++e) {
    EngineSummary& summary = run_.summaries[e];
    ++summary.unit.cases;
    Cell& cell = UnitCellOf(e, bits.opcode);
    ++cell.cases;
    UnitExecute unit = units_[e];
    if (guarded_[e] && unit != nullptr) {
      // The real unit goes into the thread's variable and the wrapper takes its place, so that
      // RunBits calls either in the same way.
      guardedUnit = {&*guard_, unit, 0};
      unit = RunGuardedUnit;
    }
    const UnitOutcome outcome = unit != nullptr ? RunBits(bits, unit) : UnitOutcome{};
    // Taken and cleared in one step, so that an engine run without the guard cannot find the
    // signal of the one before it.
    const int signal = std::exchange(guardedUnit.signal, 0);
    if (signal != 0) Reopen(e);
    if (signal == 0 && unit != nullptr && Agrees(bits, outcome)) continue;
    // A syntax error thrown here is caught in Read, which lists the line as unreadable.
    const StateCase c = ParseStateCase(line);
    const std::string instruction(UnitMnemonic(c.opcode));
    const StateCase computed = unit != nullptr ? WithOutcome(c, outcome) : StateCase{};
    // With a reference the sides change places: the computed state is what is expected, and the
    // table's state is what is judged.
    const bool referenced = judging_.reference != nullptr;
    const StateCase& got = referenced ? c : computed;
    const StateCase& expected = referenced ? computed : c;
    std::vector<FieldDifference> fields;
    // A signal or a missing unit leaves no state worth comparing, so a single "result" field
    // stands for the whole difference, and patterns can match it like any other.
    if (signal != 0)
      fields.push_back(
          {"result", std::string(ResultName(c.result)), SignalName(signal), SignalName(signal), 0});
    else if (unit == nullptr)
      fields.push_back({"result", "", "", "*", 0});
    else
      fields = StateDifferences(expected, got);
    // The bits may differ where the fields compared do not; such a case counts as an agreement.
    if (fields.empty()) continue;
    Mismatch mismatch;
    mismatch.source = source;
    mismatch.line = number;
    mismatch.text = line;
    mismatch.engine = summary.engine;
    mismatch.expected.result = FormatStateCase(expected);
    mismatch.unit = true;
    if (signal != 0) {
      mismatch.signal = SignalName(signal);
      mismatch.got.result = mismatch.signal;
      mismatch.difference =
          "the subject raised " + mismatch.signal + " on " + InstructionBytes(c.opcode);
    } else {
      mismatch.got.result = FormatStateCase(got);
      mismatch.difference =
          unit == nullptr ? std::string("no unit to run it on") : StateDifference(expected, got);
    }
    mismatch.instruction = instruction;
    mismatch.fields = std::move(fields);
    mismatch.unitExpected = expected;
    // After a signal there is no computed state, so the table's case fills the place.
    mismatch.unitGot = signal != 0 ? c : got;
    // A wrong result says it all; else each field that differs, a register
    // by how, whichever register the stack's TOP makes it.
    for (const FieldDifference& d : mismatch.fields) {
      if (d.field == "result") {
        AddToBaseline(mismatch, instruction, d.field, d.detail);
        break;
      }
      // Registers share the kind "R*", so the same fault in ST(0) and ST(3) falls into one group
      // if the detail is the same.
      AddToBaseline(mismatch, instruction,
                    DetailKindOf(d.field) == DetailKind::Register ? "R*" : d.field, d.detail);
    }
    if (judging_.expectations != nullptr) {
      const std::vector<const Expectation*> patterns =
          judging_.expectations->MatchUnit(instruction, mismatch.fields);
      // An expected case still counts among the cases run, but adds nothing to the mismatches,
      // groups or records.
      if (!patterns.empty()) {
        CountExpected(patterns, cell);
        continue;
      }
    }
    ++summary.unit.wrongResults;
    ++cell.wrongResults;
    ++summary.mismatches;
    ++run_.mismatches;
    // Only the first word of the difference goes into the signature, so cases that differ in their
    // values still group together: "no unit to run it on" gives "no". It is built before the call
    // below moves the mismatch away.
    const std::string signature =
        signal != 0 ? summary.engine + " " + InstructionBytes(c.opcode) + " " + mismatch.signal
                    : summary.engine + " unit " +
                          mismatch.difference.substr(0, mismatch.difference.find(' '));
    Record(std::move(mismatch), signature, cell);
  }
}

// Must follow each signal before the engine's next case. The new series has the same flag as the
// one Read opened.
void TableRunner::Reopen(std::size_t e) {
  // The jump out of the engine left its series' bookkeeping behind the
  // unit: a new series loads its working word afresh.
  engines_[e]->CloseSeries();
  engines_[e]->OpenSeries(x87::SeriesFlags::PerOperation);
}

// Files a value case that ended in a signal. The caller has already counted it in the cell's wrong
// results, so only the wider totals are raised here.
void TableRunner::Died(std::size_t e, Mismatch mismatch, const std::string& what, int signal,
                       Cell& cell) {
  EngineSummary& summary = run_.summaries[e];
  ++summary.mismatches;
  ++run_.mismatches;
  mismatch.engine = summary.engine;
  mismatch.signal = SignalName(signal);
  mismatch.got.result = mismatch.signal;
  mismatch.difference = "the subject raised " + mismatch.signal + " on " + what;
  // The name comes from `signal` and not from mismatch.signal, because arguments are evaluated in
  // no fixed order and the mismatch may already have been moved from.
  Record(std::move(mismatch), summary.engine + " " + what + " " + SignalName(signal), cell);
}

// Keeps a mismatch in up to three places: as the example of a new group, among the first of its
// cell, and in the full records. Only the last use may move it.
void TableRunner::Record(Mismatch mismatch, const std::string& signature, Cell& cell) {
  const auto [at, added] = groupIndex_.emplace(signature, run_.groups.size());
  if (added) run_.groups.push_back({signature, 0, mismatch});
  ++run_.groups[at->second].count;
  // Wrong results and other mismatches are limited separately, so a cell full of one kind still
  // shows examples of the other.
  std::size_t ofItsKind = 0;
  for (const Mismatch& m : cell.first) ofItsKind += m.OfResult() == mismatch.OfResult() ? 1 : 0;
  if (ofItsKind < Cell::kFirstKept) cell.first.push_back(mismatch);
  // A limit of 0 keeps every record. Groups and counts go on past the limit.
  if (maxRecords_ == 0 || static_cast<long>(run_.records.size()) < maxRecords_)
    run_.records.push_back(std::move(mismatch));
}

// A case counts once however many patterns fit it, and each pattern's line is listed once per
// cell.
void TableRunner::CountExpected(const std::vector<const Expectation*>& patterns, Cell& cell) {
  ++run_.expected;
  ++cell.expected;
  for (const Expectation* pattern : patterns)
    if (std::find(cell.expectedBy.begin(), cell.expectedBy.end(), pattern->line) ==
        cell.expectedBy.end())
      cell.expectedBy.push_back(pattern->line);
}

void TableRunner::CannotRead(const std::string& source, const std::string& why) {
  // Read may have entered the table already, so its entry is used again; otherwise one is made.
  // Only the last entry is looked at, so this must come before another table is read.
  if (run_.tables.empty() || run_.tables.back().source != source)
    run_.tables.push_back({source, 0, {}});
  run_.tables.back().cannotRead = why;
}

bool TableRunner::Read(std::istream& in, const std::string& source) {
  // A deque builds each series in place and does not move it when the next is added. They stay
  // open until Read returns.
  std::deque<x87::X87Series> series;
  for (const x87::X87Engine* engine : engines_)
    series.emplace_back(*engine, x87::SeriesFlags::PerOperation);
  long long number = 0, caseLines = 0;
  bool generated = false;
  bool showsC1 = false;
  std::optional<long long> trailer;
  // Entered before the first line, as `unreadable` counts into the last table.
  run_.tables.push_back({source, 0, {}});
  const auto unreadable = [&](const std::string& text, const std::string& why) {
    // Only the first kUnreadableKept lines are kept with their text; the counts take in all of
    // them.
    if (run_.unreadable.size() < TableRun::kUnreadableKept)
      run_.unreadable.push_back({source, number, text, why});
    ++run_.unreadableLines;
    ++run_.tables.back().unreadableLines;
  };
  for (std::string line; std::getline(in, line);) {
    // Removed before the header is looked for, since the header must stand at the very start of
    // the line.
    ++number;
    // A byte-order mark says nothing about the cases.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // Only a table whose header promises a trailer is called cut short when none comes.
    if (number == 1 && line.rfind(kGeneratedHeader, 0) == 0 &&
        line.find(kTrailerPromise) != std::string::npos)
      generated = true;
    // Taken only from comment lines ahead of the first case, so that it holds for the whole table.
    if (caseLines == 0 && line.rfind('#', 0) == 0 && line.find(kC1Promise) != std::string::npos)
      showsC1 = true;
    if (line.rfind(kTrailer, 0) == 0) {
      const std::string count = line.substr(kTrailer.size());
      // A malformed count such as "12x" still sets the trailer, to 12, so that lines after it are
      // noticed; the line itself is reported as well.
      trailer = std::strtoll(count.c_str(), nullptr, 10);
      if (count.find_first_not_of("0123456789") != std::string::npos || count.empty())
        unreadable(line, "a trailer that counts no cases");
      continue;
    }
    if (trailer) {
      // This holds for blank lines and comments too.
      unreadable(line, "a line after the table's trailer: two tables in one file?");
      continue;
    }
    if (IsStateCase(line)) {
      try {
        StateCaseBits bits;
        if (!ReadStateCaseBits(line, bits)) {
          // A form the quick reading leaves to the full one, or a fault it names.
          const StateCase c = ParseStateCase(line);
          if (!c.expected)
            throw CaseSyntaxError(
                "a unit case without its state after ('-> ...'); "
                "numeric-cases-generate --complete writes it");
          bits = BitsOf(c);
        }
        // Counted before the filters, because the trailer counts every case in the table and not
        // just those selected.
        ++caseLines;
        if (filters_.AcceptsUnit(bits.opcode, x87::ControlWord(bits.before.state.control)))
          RunStateCase(bits, source, number, line);
      } catch (const conformance::CaseSyntaxError& error) {
        unreadable(line, error.what());
      }
      continue;
    }
    std::optional<conformance::Case> c;
    try {
      // The quick parse leaves out the case's text, which only a mismatch needs; the full parse
      // comes further down.
      c = conformance::ParseCase(line, CaseText::Omitted);
    } catch (const conformance::CaseSyntaxError& error) {
      unreadable(line, error.what());
      continue;
    }
    if (c) ++caseLines;
    if (!c || !filters_.Accepts(*c)) continue;
    c->checksC1 = c->checksC1 || showsC1;
    ++run_.cases;
    for (std::size_t e = 0; e < engines_.size(); ++e) {
      EngineSummary& summary = run_.summaries[e];
      Cell& cell = CellOf(e, *c);
      ++cell.cases;
      // The common case, an agreement, is told by the bits alone; the
      // table's notation is written only for a mismatch.
      OutcomeBits bits;
      auto runForBits = [&] { bits = conformance::RunForBits(*c, *engines_[e]); };
      int signal = Guarded(e, runForBits);
      if (signal == 0 && c->Expects(bits)) continue;
      const conformance::Case described = *conformance::ParseCase(line);
      conformance::Outcome computed;
      auto run = [&] { computed = conformance::Run(described, *engines_[e]); };
      // The second run, for the table's notation, can raise a signal even if the first did not, so
      // the signal is tested after both.
      if (signal == 0) signal = Guarded(e, run);
      if (signal != 0) {
        Mismatch mismatch;
        mismatch.source = source;
        mismatch.line = number;
        mismatch.text = line;
        mismatch.expected = described.expected;
        mismatch.op = c->op;
        mismatch.precision = c->precision;
        mismatch.rounding = c->rounding;
        mismatch.engine = summary.engine;
        mismatch.got.result = SignalName(signal);
        AddToBaseline(mismatch, std::string(OperationName(c->op)), "result", SignalName(signal));
        Reopen(e);
        // The signal's name stands where a result difference would, with no flags, and the case
        // counts as a wrong result.
        if (const Expectation* pattern =
                judging_.expectations != nullptr
                    ? judging_.expectations->Match(*c, SignalName(signal), {}, {}, true)
                    : nullptr) {
          CountExpected({pattern}, cell);
          continue;
        }
        ++cell.wrongResults;
        Died(e, std::move(mismatch), std::string(OperationName(c->op)), signal, cell);
        continue;
      }
      // Where C1 is not checked, the computed one is made equal to the table's, so that it can
      // neither fail the comparison nor show among the flags.
      if (!c->checksC1) computed.flags.c1 = described.expected.flags.c1;
      // With a reference, the table's results are the ones under test.
      const bool referenced = judging_.reference != nullptr;
      const conformance::Outcome& got = referenced ? described.expected : computed;
      const conformance::Outcome& expected = referenced ? computed : described.expected;
      if (got == expected) continue;
      const bool wrongResult = got.result != expected.result;
      // Each side without what the other has: expected 0x21 against got 0x05 gives missing 0x20
      // and extra 0x04.
      const conformance::CaseFlags missing = expected.flags & ~got.flags;
      const conformance::CaseFlags extra = got.flags & ~expected.flags;
      const std::string difference =
          wrongResult ? ResultDifference(expected.result, got.result) : std::string();
      Mismatch mismatch;
      mismatch.source = source;
      mismatch.line = number;
      mismatch.text = line;
      mismatch.engine = summary.engine;
      mismatch.expected = expected;
      mismatch.got = got;
      mismatch.missing = missing;
      mismatch.extra = extra;
      mismatch.op = c->op;
      mismatch.precision = c->precision;
      mismatch.rounding = c->rounding;
      mismatch.difference = difference;
      const bool lastPlace = wrongResult && LastPlaceOnly(*c, difference, missing, extra);
      // The detail is left empty, so an operation's last-place differences form one group and not
      // one for each difference.
      if (lastPlace)
        AddToBaseline(mismatch, std::string(OperationName(c->op)), "last-place", "");
      else
        AddToBaseline(mismatch, std::string(OperationName(c->op)), wrongResult ? "result" : "flags",
                      wrongResult ? difference : FlagsDetail(missing, extra));
      if (const Expectation* pattern =
              judging_.expectations != nullptr
                  ? judging_.expectations->Match(*c, difference, missing, extra, wrongResult)
                  : nullptr) {
        CountExpected({pattern}, cell);
        continue;
      }
      // Each mismatch raises exactly one of the two counts; last-place ones are also part of the
      // wrong results.
      ++(wrongResult ? cell.wrongResults : cell.wrongFlagsOnly);
      if (lastPlace) ++cell.lastPlace;
      ++summary.mismatches;
      ++run_.mismatches;
      // The low six bits are the exception flags. They are counted beside a wrong result too,
      // while C1, held apart from them, is not.
      for (unsigned bit = 0; bit < 6; ++bit) {
        if ((missing.flags.Bits() >> bit) & 1U) ++summary.missing[bit];
        if ((extra.flags.Bits() >> bit) & 1U) ++summary.extra[bit];
      }
      Record(
          std::move(mismatch),
          summary.engine + " " + std::string(OperationName(c->op)) +
              (lastPlace     ? std::string(" last-place")
               : wrongResult ? " result " + difference
                           : " flags missing:" + missing.Letters() + " extra:" + extra.Letters()),
          cell);
    }
  }
  // A failed read is told to the caller before the trailer is checked, or it would be reported as
  // a table cut short.
  if (in.bad()) return false;
  if (generated && !trailer)
    unreadable("", "the table ends without its trailer: cut short after " +
                       std::to_string(caseLines) + " cases");
  else if (trailer && *trailer != caseLines)
    unreadable("", "the trailer counts " + std::to_string(*trailer) + " cases, the table holds " +
                       std::to_string(caseLines));
  return true;
}

}  // namespace conformance
