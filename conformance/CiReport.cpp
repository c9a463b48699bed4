/*
 * Turns a finished table run into two texts for CI, JUnit XML and TAP 13. Both writers start from
 * the same flat list, in which each cell of each engine is one test, followed by one test for each
 * engine with whole-unit cases, and the mismatch records are sorted under the tests they belong
 * to. Verdicts and counts come from the cell's own totals; the records only supply examples.
 */
#include "conformance/CiReport.h"

#include <string>
#include <vector>

#include "conformance/JsonText.h"
#include "x87/ControlLists.h"

namespace conformance {
namespace {

// Text for XML: markup escaped, control bytes (which XML 1.0 cannot hold)
// and bytes that are no UTF-8 replaced, as JsonText decides them.
std::string Xml(const std::string& text) {
  // The loop below walks the inside of the JSON literal, leaving out its two quotes, so the UTF-8
  // repair is done in one place, JsonText.
  const std::string json = JsonText(text);  // valid UTF-8, control bytes as \uXXXX
  std::string out;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const char c = json[i];
    if (c == '\\' && json[i + 1] == 'u') {
      out += "\xEF\xBF\xBD";  // U+FFFD for what XML cannot hold
      i += 5;
    } else if (c == '\\') {
      out += json[++i];
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// One test of either report. The examples point into the run's records, so they hold only while
// that vector is neither changed nor destroyed.
struct CaseOfRun {
  std::string engine, name;
  Op op;
  Cell cell;
  std::vector<const Mismatch*> resultExamples, flagExamples;
};

// Every cell of every engine, with the records that fall in it.
std::vector<CaseOfRun> Cases(const TableRun& run) {
  std::vector<CaseOfRun> cases;
  for (const EngineSummary& s : run.summaries)
    for (const auto& [key, cell] : s.cells) {
      const auto& [op, pc, rc] = key;
      CaseOfRun c{s.engine,
                  std::string(OperationName(op)) + " " + std::string(NameOf(kPrecisions, pc)) +
                      " " + std::string(NameOf(kRoundings, rc)),
                  op,
                  cell,
                  {},
                  {}};
      // A record is a flag example only when the two results agree as text; one that is wrong in
      // both goes with the results. Unit records are left for the loop further down.
      for (const Mismatch& m : run.records)
        if (!m.unit && m.engine == s.engine && m.op == op && m.precision == pc && m.rounding == rc)
          (m.got.result != m.expected.result ? c.resultExamples : c.flagExamples).push_back(&m);
      cases.push_back(std::move(c));
    }
  // The whole-unit cases, one test an engine.
  for (const EngineSummary& s : run.summaries) {
    if (s.unit.cases == 0) continue;
    // Op::Add only fills the field, as neither writer reads op. Unit records all go to the result
    // examples, whatever differed in them.
    CaseOfRun c{s.engine, "unit", Op::Add, s.unit, {}, {}};
    for (const Mismatch& m : run.records)
      if (m.unit && m.engine == s.engine) c.resultExamples.push_back(&m);
    cases.push_back(std::move(c));
  }
  return cases;
}

// Gives the place and text of the case, then what the engine did. A unit record names what differs
// instead of printing both outcomes.
std::string Example(const Mismatch& m, const std::string& expectedFrom) {
  if (m.unit)
    return m.source + " line " + std::to_string(m.line) + ": " + m.text + "\n  " + m.engine +
           " differs from " + expectedFrom + " in " + m.difference;
  return m.source + " line " + std::to_string(m.line) + ": " + m.text + "\n  " + m.engine +
         " gives " + m.got.result + " " + m.got.flags.Letters() + ", " + expectedFrom + " gives " +
         m.expected.result + " " + m.expected.flags.Letters();
}

}  // namespace

void WriteJUnit(std::ostream& out, const TableRun& run) {
  const std::vector<CaseOfRun> cases = Cases(run);
  // Counts tests, not mismatches: a cell with 5 wrong results and 2 wrong flags adds 1 here, yet
  // writes two failure elements below.
  long long failing = 0;
  for (const CaseOfRun& c : cases)
    failing += (c.cell.wrongResults + c.cell.wrongFlagsOnly) != 0 ? 1 : 0;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"numeric-cases\" tests=\"" << cases.size() << "\" failures=\""
      << failing << "\">\n";
  for (const EngineSummary& s : run.summaries) {
    // The counts are attributes of the opening tag, so they take a pass of their own before the
    // first child is written.
    long long tests = 0, failures = 0;
    for (const CaseOfRun& c : cases)
      if (c.engine == s.engine) {
        ++tests;
        failures += (c.cell.wrongResults + c.cell.wrongFlagsOnly) != 0 ? 1 : 0;
      }
    out << "  <testsuite name=\"" << Xml(s.engine) << "\" tests=\"" << tests << "\" failures=\""
        << failures << "\" errors=\"0\">\n";
    for (const CaseOfRun& c : cases) {
      if (c.engine != s.engine) continue;
      out << "    <testcase classname=\"" << Xml(s.engine) << "\" name=\"" << Xml(c.name) << " ("
          << c.cell.cases << " cases)\"";
      if (c.cell.wrongResults + c.cell.wrongFlagsOnly == 0) {
        out << "/>\n";
        continue;
      }
      out << ">\n";
      const auto failure = [&](const char* type, long count,
                               const std::vector<const Mismatch*>& examples) {
        if (count == 0) return;
        out << "      <failure type=\"" << type << "\" message=\"" << count << " case(s) with "
            << (std::string(type) == "result" ? "a wrong result" : "the right result, wrong flags")
            << "\">";
        // The message carries the cell's full count, while at most three records are printed: 5
        // wrong results give a message of 5 and three examples.
        for (std::size_t i = 0; i < examples.size() && i < 3; ++i)
          out << Xml(Example(*examples[i], run.expectedFrom)) << "\n";
        out << "</failure>\n";
      };
      failure("result", c.cell.wrongResults, c.resultExamples);
      failure("flags", c.cell.wrongFlagsOnly, c.flagExamples);
      out << "    </testcase>\n";
    }
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
}

void WriteTap(std::ostream& out, const TableRun& run) {
  const std::vector<CaseOfRun> cases = Cases(run);
  out << "TAP version 13\n1.." << cases.size() << "\n";
  std::size_t number = 0;
  for (const CaseOfRun& c : cases) {
    const bool passed = c.cell.wrongResults + c.cell.wrongFlagsOnly == 0;
    // A description holds no '#', which TAP reads as a directive.
    out << (passed ? "ok " : "not ok ") << ++number << " - " << c.engine << " " << c.name << " ("
        << c.cell.cases << " cases)\n";
    if (passed) continue;
    out << "  ---\n  wrong_results: " << c.cell.wrongResults
        << "\n  wrong_flags: " << c.cell.wrongFlagsOnly << "\n  first:\n";
    // Result examples come first, so 2 of them and 4 flag examples show both results and one flag
    // record. JsonText escapes the line break inside an example, which keeps each YAML item on one
    // line.
    std::vector<const Mismatch*> examples = c.resultExamples;
    examples.insert(examples.end(), c.flagExamples.begin(), c.flagExamples.end());
    for (std::size_t i = 0; i < examples.size() && i < 3; ++i)
      out << "    - " << JsonText(Example(*examples[i], run.expectedFrom)) << "\n";
    out << "  ...\n";
  }
}

}  // namespace conformance
