/*
 * Renders a finished TableRun as text, tab-separated rows or JSON, and hands JUnit and TAP to
 * their own writers. WriteReport picks the format, and for the formats that allow trailing lines
 * it adds a closing count after the body. The run is only read: its totals are kept apart from its
 * lists of records, so a list may hold fewer entries than its total says, and the text report
 * prints the gap. The JSON helpers return fragments whose commas and braces must fit the place
 * where JsonReport or UnitFields inserts them.
 */
#include "conformance/Report.h"

#include <cstdio>
#include <sstream>

#include "conformance/CiReport.h"
#include "conformance/ControlLists.h"
#include "conformance/EchoedText.h"
#include "cli/JsonText.h"
#include "conformance/ShownText.h"
namespace conformance {
namespace {

// Indexed by flag bit: letter i names the counts in missing[i] and extra[i] of an engine's
// summary, so the order here must stay that of those arrays.
constexpr char kFlagLetters[] = "idzoup";

using cli::JsonText;

std::string Letters(const CaseFlags& flags) { return flags.Letters(); }

// A unit side's fields by name: mem, eflags, cw, sw, tw, fop, registers
// (R0 to R7), after `result` where one is given.
std::string SideJson(const UnitSide& side, const std::string* result) {
  // These must stay in the order of the first six entries of SideFields; the eight registers are
  // read from entries 6 to 13.
  static constexpr const char* kNames[] = {"mem", "eflags", "cw", "sw", "tw", "fop"};
  const std::vector<std::string> fields = SideFields(side);
  std::string json = result != nullptr ? "\"result\": " + JsonText(*result) + ", " : "";
  // Each named field ends in a comma and a space, which is valid only because the registers array
  // always follows. The optional result before them relies on the same.
  for (std::size_t i = 0; i < 6; ++i)
    json += std::string("\"") + kNames[i] + "\": " + JsonText(fields[i]) + ", ";
  json += "\"registers\": [";
  for (std::size_t r = 0; r < 8; ++r) json += (r ? ", " : "") + JsonText(fields[6 + r]);
  return json + "]";
}

// A unit case's fields apart: the instruction, the state before, the state
// expected after, then the side under test's (as a value record has its
// result last), and each field that differs.
std::string UnitFields(const Mismatch& m) {
  const std::string expected(ResultName(m.unitExpected.result)), got(ResultName(m.unitGot.result));
  // Starts with a comma because JsonReport has already written the source, line, engine and case.
  // The expected state is wrapped in an object, while the fields of the side under test get no
  // braces and so become keys of the record itself.
  std::string json = ", \"unit\": true, \"insn\": " + JsonText(InstructionText(m.unitGot.opcode)) +
                     ", \"instruction\": " + JsonText(m.instruction) + ", \"before\": {" +
                     SideJson(m.unitGot.before, nullptr) + "}, \"expected\": {" +
                     SideJson(m.unitExpected.after, &expected) + "}, " +
                     SideJson(m.unitGot.after, &got) + ", \"differs\": " + JsonText(m.difference) +
                     ", \"fields\": [";
  for (std::size_t i = 0; i < m.fields.size(); ++i) {
    const FieldDifference& d = m.fields[i];
    json += std::string(i ? ", " : "") + "{\"field\": " + JsonText(d.field) +
            ", \"expected\": " + JsonText(d.expected) + ", \"got\": " + JsonText(d.got) +
            ", \"detail\": " + JsonText(d.detail) + "}";
  }
  return json + "]";
}

// The case's own fields, apart: op, pc, rc, a, b, and what was expected.
std::string CaseFields(const Mismatch& m) {
  // Only the text before a `#` is split into words. With no `#`, find gives npos and substr keeps
  // the whole text.
  std::istringstream words(m.text.substr(0, m.text.find('#')));
  static constexpr const char* kNames[] = {"op", "pc", "rc", "a", "b"};
  std::string fields;
  std::string word;
  // Words are matched to names by position. Once the words run out the remaining names are left
  // out, so a text of four words gives no "b" key.
  for (const char* name : kNames)
    if (words >> word) fields += std::string(", \"") + name + "\": " + JsonText(word);
  return fields + ", \"expected\": {\"result\": " + JsonText(m.expected.result) +
         ", \"flags\": " + JsonText(Letters(m.expected.flags)) + "}";
}

void Text(std::ostream& out, const TableRun& run, const ReportOptions& options) {
  const bool summary = options.summary;
  // Unreadable lines are listed even under quiet, which silences only the groups and the mismatch
  // records.
  for (const Unreadable& u : run.unreadable)
    out << Shown(u.source) << " line " << u.line << ": " << u.why << "\n  "
        << ShownExcerpt(u.text, 200) << "\n";
  if (options.group && !options.quiet)
    for (const MismatchGroup& g : run.groups)
      out << g.signature << ": " << g.count << " case(s), first " << Shown(g.first.source)
          << " line " << g.first.line << ": " << Shown(g.first.text) << "\n";
  // The list may be shorter than the count: with 120 unreadable lines and 100 entries kept, this
  // reports 20 more. The cast keeps the comparison and the subtraction signed.
  if (run.unreadableLines > static_cast<long long>(run.unreadable.size()))
    out << "(" << run.unreadableLines - static_cast<long long>(run.unreadable.size())
        << " more unreadable line(s) not shown)\n";
  // Grouping replaces the single records, and quiet drops both. The conditional yields a vector by
  // value, a copy of the records that lives until the loop ends.
  for (const Mismatch& m : options.group || options.quiet ? std::vector<Mismatch>() : run.records) {
    out << Shown(m.source) << " line " << m.line << ": " << Shown(m.text) << "\n  " << m.engine;
    // A record with a signal is told by its difference alone, so it must leave the loop before the
    // branches that print results of both sides.
    if (!m.signal.empty()) {
      out << ": " << m.difference << "\n";
      continue;
    }
    if (m.unit) {
      // Each field that differs, how, and what either side holds there.
      std::string how, got, expected;
      // The separator is taken from `how` before anything is appended, so the three lists stay in
      // step, with the same fields in the same order.
      for (const FieldDifference& d : m.fields) {
        const std::string comma = how.empty() ? "" : ", ";
        // A detail of `*` says nothing more than the field name, and a result's detail is left out
        // here too. For example, sw with detail C0 and tw with detail `*` read "sw C0, tw".
        how += comma + d.field + (d.detail == "*" || d.field == "result" ? "" : " " + d.detail);
        got += comma + d.field + " " + d.got;
        expected += comma + d.field + " " + d.expected;
      }
      out << " differs from " << run.expectedFrom << " in " << how << "\n  " << m.engine
          << " gives " << got << "\n  " << run.expectedFrom << " gives " << expected << "\n";
      continue;
    }
    out << " gives " << m.got.result << ' ' << Letters(m.got.flags) << ", " << run.expectedFrom
        << " gives " << m.expected.result << ' ' << Letters(m.expected.flags) << ": missing "
        << Letters(m.missing) << ", extra " << Letters(m.extra) << "\n";
  }
  // Skipped under group and quiet, where no single records were printed and a count of those not
  // shown would mislead.
  if (!options.group && !options.quiet &&
      run.mismatches > static_cast<long long>(run.records.size()))
    out << "(" << run.mismatches - static_cast<long long>(run.records.size())
        << " more mismatch(es) not shown; --max-report 0 shows all)\n";
  // Written whatever the options, with a pattern that matched nothing marked as stale.
  if (!run.expectations.empty()) {
    out << "known failures:\n";
    for (const Expectation& e : run.expectations)
      out << "  line " << e.line << "  " << e.text << "  " << e.matched
          << (e.matched == 0 ? "  (stale: it matched nothing)" : "") << "\n";
  }
  if (!summary) return;
  for (const EngineSummary& s : run.summaries) {
    out << "\n" << s.engine << ": " << s.mismatches << " mismatch(es)\n";
    out << "  op       pc rc      cases  wrong result  wrong flags\n";
    for (const auto& [key, cell] : s.cells) {
      const auto& [op, pc, rc] = key;
      char row[96];
      // The names are copied into std::string because %s needs a terminated string; the
      // temporaries live until the call returns. A full row at these widths takes 55 characters,
      // and snprintf would cut a longer one at the buffer's end.
      std::snprintf(row, sizeof row, "  %-8s %-2s %-2s %10ld  %12ld  %11ld\n",
                    std::string(conformance::OperationName(op)).c_str(),
                    std::string(NameOf(conformance::kPrecisions, pc)).c_str(),
                    std::string(NameOf(conformance::kRoundings, rc)).c_str(), cell.cases,
                    cell.wrongResults, cell.wrongFlagsOnly);
      out << row;
    }
    if (s.unit.cases != 0) {
      char row[96];
      // Unit cases have no precision or rounding, so one label spans those columns: 14 is 8 + 1 +
      // 2 + 1 + 2, the widths and gaps of the op, pc and rc columns above. The flags column stays
      // blank.
      std::snprintf(row, sizeof row, "  %-14s %10ld  %12ld\n", "unit", s.unit.cases,
                    s.unit.wrongResults);
      out << row;
    }
    out << "  flag  missing  extra\n";
    for (int bit = 0; bit < 6; ++bit) {
      char row[48];
      std::snprintf(row, sizeof row, "  %c     %7ld  %5ld\n", kFlagLetters[bit], s.missing[bit],
                    s.extra[bit]);
      out << row;
    }
  }
}

// Records of every kind in one set of columns, named by the header row;
// fields escaped as text reports are, so that a tab in one stays inside it.
void Tsv(std::ostream& out, const TableRun& run, const ReportOptions& options) {
  const bool summary = options.summary;
  out << "kind\tsource_or_engine\tline_or_op\tengine_or_pc\ttext_or_rc\tresult_or_cases\t"
         "flags_or_wrong_results\tmissing_or_wrong_flags\textra\n";
  // Every row kind must fill all nine columns, with `-` where it has no value, or later values
  // would shift under the wrong header.
  for (const Unreadable& u : run.unreadable)
    out << "unreadable\t" << Shown(u.source) << '\t' << u.line << "\t-\t" << Shown(u.text) << '\t'
        << Shown(u.why) << "\t-\t-\t-\n";
  // The group option is not consulted here: records are written one by one unless quiet is set.
  for (const Mismatch& m : options.quiet ? std::vector<Mismatch>() : run.records)
    out << "mismatch\t" << Shown(m.source) << '\t' << m.line << '\t' << m.engine << '\t'
        << Shown(m.text) << '\t' << m.got.result << '\t' << Letters(m.got.flags) << '\t'
        << Letters(m.missing) << '\t' << Letters(m.extra) << "\n";
  if (!summary) return;
  for (const EngineSummary& s : run.summaries) {
    for (const auto& [key, cell] : s.cells) {
      const auto& [op, pc, rc] = key;
      out << "summary\t" << s.engine << '\t' << conformance::OperationName(op) << '\t'
          << NameOf(conformance::kPrecisions, pc) << '\t' << NameOf(conformance::kRoundings, rc)
          << '\t' << cell.cases << '\t' << cell.wrongResults << '\t' << cell.wrongFlagsOnly
          << "\t-\n";
    }
    // Flag rows put the letter in the op column and their counts in the last two, under the same
    // headings that a mismatch uses for its missing and extra flags.
    for (int bit = 0; bit < 6; ++bit)
      out << "flag\t" << s.engine << '\t' << kFlagLetters[bit] << "\t-\t-\t-\t-\t" << s.missing[bit]
          << '\t' << s.extra[bit] << "\n";
  }
}

void JsonReport(std::ostream& out, const TableRun& run, const ReportOptions& options) {
  const bool summary = options.summary;
  // The totals come from the run's counters, not from the lengths of the arrays below, so they
  // hold even when quiet empties the records.
  out << "{\"cases\": " << run.cases << ", \"mismatches\": " << run.mismatches
      << ", \"passed\": " << run.Passed() << ", \"failed\": " << run.mismatches
      << ", \"expected\": " << run.expected << ", \"known_failures\": [";
  for (std::size_t i = 0; i < run.expectations.size(); ++i) {
    const Expectation& e = run.expectations[i];
    out << (i ? ", " : "") << "{\"line\": " << e.line << ", \"pattern\": " << JsonText(e.text)
        << ", \"matched\": " << e.matched << "}";
  }
  out << "]"
      << ", \"unreadable_lines\": " << run.unreadableLines << ", \"unreadable\": [";
  for (std::size_t i = 0; i < run.unreadable.size(); ++i) {
    const Unreadable& u = run.unreadable[i];
    out << (i ? ", " : "") << "{\"source\": " << JsonText(u.source) << ", \"line\": " << u.line
        << ", \"why\": " << JsonText(u.why) << ", \"text\": " << JsonText(u.text) << "}";
  }
  out << "], \"groups\": [";
  for (std::size_t i = 0; i < run.groups.size(); ++i) {
    const MismatchGroup& g = run.groups[i];
    out << (i ? ", " : "") << "{\"signature\": " << JsonText(g.signature)
        << ", \"count\": " << g.count << ", \"first\": {\"source\": " << JsonText(g.first.source)
        << ", \"line\": " << g.first.line << "}}";
  }
  out << "], \"records\": [";
  // A named empty vector lets the conditional choose between two objects of the same type, so the
  // reference binds to the run's records without copying them.
  const std::vector<Mismatch> none;
  const std::vector<Mismatch>& records = options.quiet ? none : run.records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Mismatch& m = records[i];
    out << (i ? ", " : "") << "{\"source\": " << JsonText(m.source) << ", \"line\": " << m.line
        << ", \"engine\": " << JsonText(m.engine) << ", \"case\": " << JsonText(m.text);
    // Unit records carry their own set of keys, with a `fields` array in place of flags, missing
    // and extra, so this branch closes the object itself and skips the value keys. In both
    // branches `signal` appears only when there is one.
    if (m.unit) {
      out << UnitFields(m)
          << (m.signal.empty() ? std::string() : ", \"signal\": " + JsonText(m.signal)) << "}";
      continue;
    }
    out << CaseFields(m) << ", \"result\": " << JsonText(m.got.result)
        << ", \"flags\": " << JsonText(Letters(m.got.flags))
        << ", \"missing\": " << JsonText(Letters(m.missing))
        << ", \"extra\": " << JsonText(Letters(m.extra))
        << (m.signal.empty() ? std::string() : ", \"signal\": " + JsonText(m.signal)) << "}";
  }
  out << "]";
  // The key is absent, not an empty array, when no summary was asked for.
  if (summary) {
    out << ", \"summary\": [";
    for (std::size_t e = 0; e < run.summaries.size(); ++e) {
      const EngineSummary& s = run.summaries[e];
      out << (e ? ", " : "") << "{\"engine\": " << JsonText(s.engine)
          << ", \"mismatches\": " << s.mismatches << ", \"cells\": [";
      // The cells are walked as key and value pairs with no index, so a flag tells whether a comma
      // is due.
      bool first = true;
      for (const auto& [key, cell] : s.cells) {
        const auto& [op, pc, rc] = key;
        out << (first ? "" : ", ")
            << "{\"op\": " << JsonText(std::string(conformance::OperationName(op)))
            << ", \"pc\": " << JsonText(std::string(NameOf(conformance::kPrecisions, pc)))
            << ", \"rc\": " << JsonText(std::string(NameOf(conformance::kRoundings, rc)))
            << ", \"cases\": " << cell.cases << ", \"wrong_results\": " << cell.wrongResults
            << ", \"wrong_flags\": " << cell.wrongFlagsOnly
            << ", \"last_place\": " << cell.lastPlace << "}";
        first = false;
      }
      out << "], \"flags\": {";
      // Each letter becomes a key, as in "i": {"missing": 2, "extra": 0}, and all six are written
      // even when both counts are zero.
      for (int bit = 0; bit < 6; ++bit)
        out << (bit ? ", " : "") << '"' << kFlagLetters[bit]
            << "\": {\"missing\": " << s.missing[bit] << ", \"extra\": " << s.extra[bit] << "}";
      out << "}}";
    }
    out << "]";
  }
  out << "}\n";
}

}  // namespace

void WriteReport(std::ostream& out, const TableRun& run, const ReportOptions& options) {
  switch (options.format) {
    case ReportFormat::Tsv:
      Tsv(out, run, options);
      break;
    // JSON and JUnit return instead of breaking: each is one complete document, and the closing
    // count after it would make it unparsable.
    case ReportFormat::Json:
      JsonReport(out, run, options);
      return;
    case ReportFormat::JUnit:
      WriteJUnit(out, run, options.strictExpect);
      return;
    case ReportFormat::Tap:
      WriteTap(out, run, options.strictExpect);
      break;
    case ReportFormat::Text:
      Text(out, run, options);
      break;
  }
  // The closing count, as the table runner has always written it, then case
  // by engine in the form CI runners read.
  // In TAP they are comments, which its readers pass over.
  const char* lead = options.format == ReportFormat::Tap ? "# " : "";
  // The lead is written once for each of the two lines, since a TAP comment ends with its line.
  // The expected count below continues the second line and needs none.
  out << lead << run.cases << " cases on " << run.summaries.size()
      << " engine(s): " << run.mismatches << " mismatch(es), " << run.unreadableLines
      << " unreadable line(s)\n"
      << lead << run.Passed() << " passed, " << run.mismatches << " failed";
  if (!run.expectations.empty()) out << ", " << run.expected << " expected";
  out << "\n";
}

}  // namespace conformance
