/*
 * Turns the mismatch groups of a finished run into known-failure lines, each group under a comment
 * with its count and first case. WriteBaseline first gathers, over all engines, the cells in which
 * each operation had a case. CellPatterns then holds a group's own cells against those to decide
 * where a `*` may stand. Unit groups need no cells and are written directly.
 */
#include "conformance/Baseline.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "conformance/ControlLists.h"
#include "conformance/ShownText.h"

namespace conformance {
namespace {

using Cells = std::set<std::pair<PrecisionControl, RoundingControl>>;

// The "PC RC" of a value group's patterns: as few as cover its cells and no
// cell it did not come under.
std::vector<std::string> CellPatterns(const Cells& came, const Cells& ran) {
  // Equality is with what ran, not with every control word there is: if the operation ran under 64
  // ne alone, a group from that cell becomes `* *`.
  if (came == ran) return {"* *"};
  std::vector<std::string> patterns;
  std::map<PrecisionControl, std::set<RoundingControl>> cameBy, ranBy;
  for (const auto& [pc, rc] : came) cameBy[pc].insert(rc);
  for (const auto& [pc, rc] : ran) ranBy[pc].insert(rc);
  for (const auto& [pc, roundings] : cameBy) {
    const std::string precision(NameOf(kPrecisions, pc));
    // A precision whose roundings all came under the group takes one line, such as `64 *`;
    // otherwise each rounding gets its own line, so that no pattern covers a cell where the fault
    // was not seen.
    if (roundings == ranBy[pc]) {
      patterns.push_back(precision + " *");
      continue;
    }
    for (const RoundingControl rc : roundings)
      patterns.push_back(precision + " " + std::string(NameOf(kRoundings, rc)));
  }
  return patterns;
}

// The text runs over two lines and the caller opens only the first as a comment, hence the `#`
// after the newline. A unit mismatch lists just its differing fields.
std::string FirstCase(const Mismatch& m, const std::string& expectedFrom) {
  std::string got, expected;
  if (m.unit) {
    for (const FieldDifference& d : m.fields) {
      got += (got.empty() ? "" : ", ") + d.field + " " + d.got;
      expected += (expected.empty() ? "" : ", ") + d.field + " " + d.expected;
    }
  } else {
    got = m.got.result + " " + m.got.flags.Letters();
    expected = m.expected.result + " " + m.expected.flags.Letters();
  }
  return Shown(m.source) + " line " + std::to_string(m.line) + ": " + Shown(m.text) + "\n#   " +
         Shown(m.engine) + " gives " + got + ", " + expectedFrom + " gives " + expected;
}

}  // namespace

void WriteBaseline(std::ostream& out, const TableRun& run) {
  // The cells each operation ran under, on any engine.
  std::map<Op, Cells> ran;
  for (const EngineSummary& s : run.summaries)
    for (const auto& [key, cell] : s.cells) {
      const auto& [op, pc, rc] = key;
      // A cell without cases must stay out, or no group could equal the set and earn its `*`.
      if (cell.cases != 0) ran[op].emplace(pc, rc);
    }
  out << "# Known failures, written by numeric-cases --write-expect: " << run.cases
      << " case(s) on " << run.summaries.size() << " engine(s), " << run.mismatches + run.expected
      << " mismatch(es) in " << run.baseline.size()
      << " group(s).\n# With --expect this file, the same run passes.\n";
  for (const BaselineGroup& g : run.baseline) {
    out << "\n# " << g.count << " case(s), first " << FirstCase(g.first, run.expectedFrom) << "\n";
    if (g.unit) {
      out << "unit " << g.op << " " << g.kind << " " << g.detail << "\n";
      continue;
    }
    for (const std::string& cells : CellPatterns(g.cells, ran[g.first.op]))
      out << g.op << " " << cells << " " << g.kind << (g.detail.empty() ? "" : " " + g.detail)
          << "\n";
  }
}

}  // namespace conformance
