/*
 * Writes a finished table run as JUnit XML or as TAP 13 for a CI system. Tests first turns the run
 * into one flat list of Test records: each engine's cells, then the tables, then a lack of cases,
 * then the known failures. WriteJUnit and WriteTap both walk that list, so they agree on what
 * passed, failed or was a known failure. Text from the run is made printable by Readable on its
 * way out, with Xml adding its escapes for JUnit, while TAP's problem messages are written as JSON
 * strings.
 */
#include "conformance/CiReport.h"

#include <string>
#include <utility>
#include <vector>

#include "cli/JsonText.h"
#include "conformance/ControlLists.h"
#include "conformance/ShownText.h"

namespace conformance {
namespace {

using cli::JsonText;

// Text as the CI reports hold it: valid UTF-8 as JsonText decides it,
// without the two noncharacters XML and YAML refuse (U+FFFE, U+FFFF);
// control bytes escaped as the text report shows them; newlines kept
// where a record has several lines.
std::string Readable(const std::string& text, bool keepNewlines) {
  // JsonText does the work of checking UTF-8 and marking control characters; the loop then walks
  // its output and undoes the JSON escapes one by one.
  const std::string json = JsonText(text);
  std::string out;
  // Starts at 1 and stops before the last character to leave out the quotes around the JSON
  // string.
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    // In UTF-8 the two noncharacters are EF BF BE and EF BF BF; both become EF BF BD, which is
    // U+FFFD. Adding 2 here and 1 in the loop header passes all three bytes.
    if (json.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < json.size() &&
        (json[i + 2] == '\xBE' || json[i + 2] == '\xBF')) {
      out += "\xEF\xBF\xBD";
      i += 2;
      continue;
    }
    if (json[i] != '\\') {
      out += json[i];
      continue;
    }
    const char escaped = json[++i];
    if (escaped != 'u') {
      // An escaped quote comes out bare, while a backslash stays doubled.
      out += escaped == '\\' ? "\\\\" : std::string(1, escaped);
      continue;
    }
    const auto code = static_cast<char32_t>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
    // Leaves `i` on the last of the four hex digits, and the loop's own step moves past it.
    i += 4;
    // U+FFFD has to be caught before the cast to char at the end, which would cut it down to the
    // single byte FD.
    if (code == 0xFFFD)
      out += "\xEF\xBF\xBD";
    else if (code == '\n' && keepNewlines)
      out += '\n';
    else
      out += Shown(std::string(1, static_cast<char>(code)));
  }
  return out;
}

// Quotes are escaped too, so the result fits an attribute as well as element text. Callers pass
// false for attributes, because an XML parser turns a raw newline there into a space.
std::string Xml(const std::string& text, bool keepNewlines = true) {
  std::string out;
  for (const char c : Readable(text, keepNewlines)) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// The first line says where the case stands and what it is; the lines after it are indented by
// two. A mismatch with a signal is tested first and shows only its `difference`, with no result or
// flags from either side.
std::string Record(const Mismatch& m, const std::string& expectedFrom) {
  const std::string at = m.source + " line " + std::to_string(m.line) + ": " + m.text + "\n  ";
  if (!m.signal.empty()) return at + m.engine + ": " + m.difference;
  if (m.unit)
    return at + m.engine + " differs from " + expectedFrom + " in " + m.difference + "\n  " +
           m.engine + " gives " + m.got.result + "\n  " + expectedFrom + " gives " +
           m.expected.result;
  return at + m.engine + " gives " + m.got.result + " " + m.got.flags.Letters() + ", " +
         expectedFrom + " gives " + m.expected.result + " " + m.expected.flags.Letters() +
         ": missing " + m.missing.Letters() + ", extra " + m.extra.Letters();
}

// What makes a test fail: a failure (a mismatch) or an error (input that
// could not be read), with its records.
struct Problem {
  // Decides between an `error` and a `failure` element in JUnit, and which of the two totals the
  // test adds to.
  bool error = false;
  std::string type, message;
  std::vector<std::string> records;
};

// Built by position in brace lists, so a new or moved field means changing each of those lists.
struct Test {
  std::string suite, classname, name;
  std::string description;  // TAP's
  std::vector<std::pair<std::string, long long>> counts;
  std::vector<Problem> problems;
  std::string skipped;  // why, when known failures fit every mismatch it has
  std::string notes;
};

// The cell knows its known failures only by line number, so each number is looked up among the
// run's expectations to get the pattern's text. Several patterns are joined with "; ".
std::string PatternsOf(const Cell& cell, const TableRun& run) {
  std::string patterns;
  for (const long long line : cell.expectedBy)
    for (const Expectation& e : run.expectations)
      if (e.line == line)
        patterns += (patterns.empty() ? "" : "; ") + e.text + " (" + run.expectationsSource +
                    " line " + std::to_string(line) + ")";
  return "known failure: " + patterns;
}

// For a unit cell wrongResults counts wrong states, and flags are not reported apart; a value cell
// reports wrong results and wrong flags as two separate problems.
Test CellTest(const std::string& engine, const std::string& name, const Cell& cell,
              const TableRun& run, bool unit) {
  Test t{engine, engine, name, engine + " " + name, {}, {}, {}, {}};
  t.counts = {{"cases", cell.cases}, {unit ? "wrong_states" : "wrong_results", cell.wrongResults}};
  if (!unit) t.counts.emplace_back("wrong_flags", cell.wrongFlagsOnly);
  if (cell.expected != 0) t.counts.emplace_back("expected", cell.expected);
  // Adds nothing for a count of zero, so a cell without new mismatches has no problems. The number
  // in the message is the cell's total, not the number of records; `ofResults` picks which of the
  // kept mismatches belong to this problem.
  const auto failure = [&](const char* type, long count, const std::string& what, bool ofResults) {
    if (count == 0) return;
    Problem p{false, type, std::to_string(count) + " case(s) " + what, {}};
    for (const Mismatch& m : cell.first)
      if (m.OfResult() == ofResults) p.records.push_back(Record(m, run.expectedFrom));
    t.problems.push_back(std::move(p));
  };
  if (unit) {
    failure("state", cell.wrongResults, "with a wrong state after", true);
  } else {
    failure("result", cell.wrongResults, "with a wrong result", true);
    failure("flags", cell.wrongFlagsOnly, "with the right result, wrong flags", false);
  }
  // Known failures mark the test as skipped only if nothing else went wrong: with three expected
  // mismatches and one new wrong result, the test fails and carries no skip mark.
  if (t.problems.empty() && cell.expected != 0) t.skipped = PatternsOf(cell, run);
  return t;
}

// A file that cannot be read and lines that cannot be read are separate errors, and a table can
// have both.
Test TableTest(const TableRead& table, const TableRun& run) {
  Test t{"tables", "table", table.source, "table " + table.source, {}, {}, {}, {}};
  t.counts = {{"unreadable_lines", table.unreadableLines}};
  if (!table.cannotRead.empty())
    t.problems.push_back(
        {true, "unreadable file", "cannot read " + table.source + ": " + table.cannotRead, {}});
  if (table.unreadableLines == 0) return t;
  Problem p{true, "unreadable", "", {}};
  for (const Unreadable& u : run.unreadable)
    if (u.source == table.source)
      p.records.push_back(u.source + " line " + std::to_string(u.line) + ": " + u.why +
                          (u.text.empty() ? "" : "\n  " + u.text));
  // A single bad line becomes the message itself, without the quoted text that follows its first
  // newline.
  if (table.unreadableLines == 1 && p.records.size() == 1) {
    p.message = p.records[0].substr(0, p.records[0].find('\n'));
  } else {
    p.message = std::to_string(table.unreadableLines) + " unreadable line(s)";
    if (!p.records.empty())
      p.message += ", first " + p.records[0].substr(0, p.records[0].find('\n'));
    // The run may hold fewer unreadable lines than the table counted: 25 counted with 20 held ends
    // in "(5 more not shown)". This comes after the message is made, or with no lines held the
    // note itself would be quoted as the first one.
    if (table.unreadableLines > static_cast<long long>(p.records.size()))
      p.records.push_back(
          "(" + std::to_string(table.unreadableLines - static_cast<long long>(p.records.size())) +
          " more not shown)");
  }
  t.problems.push_back(std::move(p));
  return t;
}

// Each pattern is listed in the notes with its number of matches, and stale ones are always
// counted. They become a problem, and so fail the test, only under strictExpect.
Test KnownFailuresTest(const TableRun& run, bool strictExpect) {
  Test t{"known failures", "known failures", "known failures", "known failures", {}, {}, {}, {}};
  Problem stale{false, "stale", "", {}};
  for (const Expectation& e : run.expectations) {
    const std::string at = run.expectationsSource + " line " + std::to_string(e.line) + ": ";
    t.notes += at + e.text + "  matched " + std::to_string(e.matched) + "\n";
    if (e.matched == 0) stale.records.push_back(at + e.text + " matched nothing (stale)");
  }
  t.counts = {{"patterns", static_cast<long long>(run.expectations.size())},
              {"stale", static_cast<long long>(stale.records.size())}};
  if (strictExpect && !stale.records.empty()) {
    stale.message = std::to_string(stale.records.size()) +
                    " stale pattern(s) under --strict-expect, first " + stale.records[0];
    t.problems.push_back(std::move(stale));
  }
  return t;
}

constexpr const char* kNoCases = "no cases read: the tables hold none that the filters let through";

// Tests of one suite are added next to each other, and WriteJUnit depends on that when it gathers
// suites.
std::vector<Test> Tests(const TableRun& run, bool strictExpect) {
  std::vector<Test> tests;
  // If the known failures could not be read, this error is the whole report; the cells are left
  // out, as their mismatches cannot be told from known ones.
  if (!run.expectationsUnreadable.empty()) {
    Test unreadable{
        "known failures", "known failures", "known failures", "known failures", {}, {}, {}, {}};
    unreadable.problems.push_back({true, "unreadable file", run.expectationsUnreadable, {}});
    return {unreadable};
  }
  for (const EngineSummary& s : run.summaries) {
    for (const auto& [key, cell] : s.cells) {
      const auto& [op, pc, rc] = key;
      tests.push_back(CellTest(s.engine,
                               std::string(OperationName(op)) + " " +
                                   std::string(NameOf(kPrecisions, pc)) + " " +
                                   std::string(NameOf(kRoundings, rc)),
                               cell, run, false));
    }
    for (const auto& [mnemonic, cell] : s.unitByMnemonic)
      tests.push_back(CellTest(s.engine, "unit " + mnemonic, cell, run, true));
  }
  for (const TableRead& table : run.tables) tests.push_back(TableTest(table, run));
  // A run without cases has no failing cell, so without this error it would look like a pass.
  if (run.cases == 0) {
    Test none{"tables", "tables", "cases read", "cases read", {}, {}, {}, {}};
    none.problems.push_back({true, "no cases", kNoCases, {}});
    tests.push_back(std::move(none));
  }
  if (!run.expectations.empty()) tests.push_back(KnownFailuresTest(run, strictExpect));
  return tests;
}

// Counts tests, not problems, and an error outranks a failure: a test with one error and two
// failures adds 1 to errors and 0 to failures.
struct Tally {
  long long tests = 0, failures = 0, errors = 0, skipped = 0;
  void Add(const Test& t) {
    ++tests;
    bool error = false;
    for (const Problem& p : t.problems) error = error || p.error;
    errors += error ? 1 : 0;
    failures += !error && !t.problems.empty() ? 1 : 0;
    skipped += t.skipped.empty() ? 0 : 1;
  }
  std::string Attributes() const {
    return " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
           "\"";
  }
};

// Count names and problem types are written without escaping. They are literals set in the code
// above, and new ones must stay free of markup characters.
void WriteTestCase(std::ostream& out, const Test& t) {
  out << "    <testcase classname=\"" << Xml(t.classname, false) << "\" name=\""
      << Xml(t.name, false) << "\">\n";
  if (!t.counts.empty()) {
    out << "      <properties>";
    for (const auto& [name, value] : t.counts)
      out << "<property name=\"" << name << "\" value=\"" << value << "\"/>";
    out << "</properties>\n";
  }
  if (!t.skipped.empty()) out << "      <skipped message=\"" << Xml(t.skipped, false) << "\"/>\n";
  for (const Problem& p : t.problems) {
    const char* element = p.error ? "error" : "failure";
    out << "      <" << element << " type=\"" << p.type << "\" message=\"" << Xml(p.message, false)
        << "\">";
    for (const std::string& record : p.records) out << Xml(record) << "\n";
    out << "</" << element << ">\n";
  }
  if (!t.notes.empty()) out << "      <system-out>" << Xml(t.notes) << "</system-out>\n";
  out << "    </testcase>\n";
}

// A literal block in a TAP test's YAML, its indentation given (two spaces
// in from `indent`, its parent's) so that a leading space stays text.
void WriteLiteral(std::ostream& out, const std::string& text, const std::string& indent) {
  // The `-` drops the newline after the last line, so the value ends where the text does.
  out << "|2-\n";
  const std::string readable = Readable(text, true);
  for (std::size_t start = 0;;) {
    const std::size_t end = readable.find('\n', start);
    // On the last line `end` is npos, and the huge length that results makes substr take all that
    // is left.
    out << indent << "  " << readable.substr(start, end - start) << "\n";
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace

// Goes through the tests once for the totals and again to write them, since the counts are
// attributes of opening tags and must be known before the first test case is written.
void WriteJUnit(std::ostream& out, const TableRun& run, bool strictExpect) {
  const std::vector<Test> tests = Tests(run, strictExpect);
  Tally all;
  std::vector<std::pair<std::string, Tally>> suites;
  for (const Test& t : tests) {
    all.Add(t);
    // Compares with the latest suite only. If a suite's tests were split up, it would be entered
    // twice, and as the writing loop selects by name, its tests would be written twice as well.
    if (suites.empty() || suites.back().first != t.suite) suites.emplace_back(t.suite, Tally());
    suites.back().second.Add(t);
  }
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"numeric-cases\"" << all.Attributes() << ">\n";
  for (const auto& [suite, tally] : suites) {
    out << "  <testsuite name=\"" << Xml(suite, false) << "\"" << tally.Attributes() << ">\n";
    for (const Test& t : tests)
      if (t.suite == suite) WriteTestCase(out, t);
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
}

// The plan line needs the number of tests up front, which the finished list gives. Each test is
// then followed by a YAML block, between `---` and `...`, with its counts, problems and notes.
void WriteTap(std::ostream& out, const TableRun& run, bool strictExpect) {
  const std::vector<Test> tests = Tests(run, strictExpect);
  out << "TAP version 13\n1.." << tests.size() << "\n";
  std::size_t number = 0;
  for (const Test& t : tests) {
    // A '#' in the description would start a directive.
    std::string description;
    for (const char c : Readable(t.description, false))
      description += c == '#' ? "\\#" : std::string(1, c);
    out << (t.problems.empty() && t.skipped.empty() ? "ok " : "not ok ") << ++number << " - "
        << description;
    if (!t.skipped.empty()) out << " # TODO " << Readable(t.skipped, false);
    out << "\n  ---\n";
    for (const auto& [name, value] : t.counts) out << "  " << name << ": " << value << "\n";
    if (!t.problems.empty()) out << "  problems:\n";
    for (const Problem& p : t.problems) {
      // A JSON string is also a valid double-quoted YAML scalar, so a colon, quote or newline in
      // the message cannot break the block.
      out << "    - " << (p.error ? "error" : "failure") << ": " << JsonText(p.type)
          << "\n      message: " << JsonText(p.message) << "\n";
      if (p.records.empty()) continue;
      out << "      records:\n";
      for (const std::string& record : p.records) {
        out << "        - ";
        WriteLiteral(out, record, "        ");
      }
    }
    if (!t.notes.empty()) {
      // Every note ends in a newline; the last one is cut off so that the literal block does not
      // end in an empty line.
      out << "  notes: ";
      WriteLiteral(out, t.notes.substr(0, t.notes.size() - 1), "  ");
    }
    out << "  ...\n";
  }
  // Bails out for the same two conditions that Tests reports as errors, so a TAP reader also takes
  // the run as a whole as failed.
  if (!run.expectationsUnreadable.empty())
    out << "Bail out! " << Readable(run.expectationsUnreadable, false) << "\n";
  else if (run.cases == 0)
    out << "Bail out! " << kNoCases << "\n";
}

}  // namespace conformance
