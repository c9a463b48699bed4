// numeric-cases: runs case tables on the engines of this build, reports the
// cases an engine gets wrong, and sums them up. See --help.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "conformance/Baseline.h"
#include "conformance/ControlLists.h"
#include "conformance/ExecutorEngine.h"
#include "conformance/Report.h"
#include "conformance/TableRun.h"
#include "x87/Engines.h"

namespace {

// Judges case tables and turns the outcome into a report and an exit status. The options settle
// which engines run, what they are judged against and which failures are expected; a TableRunner
// then reads each table, and its result goes to the optional baseline file, the report and the
// status. With an executor the tables are read twice, and the executor must run between the two
// readings. The runner keeps pointers to the engines and the expectations, so these live in main
// until the end. Status 2, for trouble with input or output, outranks 1, for a mismatch.
constexpr const char* kUsage = R"(usage: numeric-cases [OPTIONS] [FILE...]

Runs every case of the case tables (the FILEs, or standard input) on the
engines of this build and reports each case an engine gets wrong. A line
"unit INSN MEM EFLAGS CW SW TW FOP R0..R7 -> ..." is a whole-unit case: one
instruction from a whole state, run on each engine's unit (the model's, the
host's x87 by frstor, the instruction, fnsave) and judged on the state, memory
operand and EFLAGS after it.

options:
  --engine hardware|model|all  the engines to run (default all that the build has)
  --reference hardware|model   check the table's own results (a harness's, on lines
                               from numeric-cases-generate --operands-only) against
                               this engine's, instead of engines against the table
  --executor COMMAND           run the cases on an executor (executors/): the
                               shell COMMAND reads a job on standard input and
                               writes its results on standard output; the tables
                               are read twice, to gather the job and to judge
  --executor-image 108|94      the executor's save image: 32-bit protected mode's
                               (default) or real mode's (the DOS executor)
  --label NAME                 what the side under test is called in every record
                               and summary: the subject with --reference, else the
                               engine (an emulator's x87, say)
  --op LIST, --pc LIST, --rc LIST
                               only these operations, precisions (64,53,24) and
                               roundings (ne,dn,up,tz), each a comma list; --op
                               also names unit instructions by mnemonic ('*' for
                               any run of characters: fld*, f*p) and "unit" all
                               unit cases; a unit case goes by its control word
                               before for --pc and --rc
  --expect FILE                known failures, one a line, '*' for any field:
                               OP PC RC KIND DETAIL for value cases, KIND result
                               (DETAIL *, sign, exponent, last-place or more) or
                               flags (DETAIL *, missing:LETTERS, extra:LETTERS or
                               missing:LETTERS,extra:LETTERS; "d+" for d among
                               others); unit INSTRUCTION FIELD DETAIL for unit
                               cases (a mnemonic and a field, result, MEM,
                               EFLAGS, CW, SW, TW, FOP, R0..R7, with '*'
                               wildcards; DETAIL * or how it differs: "SW C1,PE",
                               "SW PE+", "R* last-place", "result fault").
                               Mismatches patterns fit are counted as expected,
                               not failed; each pattern is listed with its count
  --strict-expect              a pattern that fits nothing (stale) fails the run
  --write-expect FILE          write every mismatch of the run to FILE as known
                               failures, grouped, with each group's count and
                               first case: the file --expect takes for the same
                               run to pass (the exit status is the run's)
  --max-report N               mismatch records printed (default 20, 0 for all;
                               JUnit and TAP give each test its own first 5)
  --summary                    per engine: cases, wrong results and right results
                               with wrong flags by operation x PC x RC, and how
                               often each flag was missing or extra
  --format text|tsv|json|junit|tap
                               the records and the summary (default text); JUnit
                               XML and TAP 13 for CI: one test per engine x operation
                               x PC x RC and per unit mnemonic, each failing one with
                               its first 5 records of each kind, known failures
                               skipped (TODO), and tests for each table and the
                               known failures that fail as the exit status does
  --quiet                      no records: the summary and the closing count alone
  --group                      one record per kind of mismatch (engine, operation,
                               result by sign, exponent, last place or more, or the
                               flags missing and extra) with its count and first case
  --help, --version

Hex may be upper or lower case. A table the generator wrote ends with a
trailer that counts its cases; one cut short, or spliced with another, is
reported so. An engine under test (any but the model) that raises SIGILL,
SIGFPE, SIGSEGV or SIGBUS on a case, as an emulator lacking an instruction
does, fails that case ("the subject raised SIGILL on DC D8") and the run goes
on. The report ends with "N passed, N failed" (cases x engines). "--" ends
the options.

exit status: 0 every engine agrees with every case; 1 a mismatch; 2 a usage
error, input that cannot be read (a file, whose report names it while the
other files still run, a line, or the output), or no cases read at all.
)";

// Exits at once, so the checks in main need no else branch. It writes to standard error and leaves
// standard output to the report, which another program may be parsing.
[[noreturn]] void Usage(const std::string& message) {
  std::cerr << "numeric-cases: " << message << "\n(numeric-cases --help tells more)\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  cli::CommandLine line;
  conformance::Filters filters;
  try {
    // The braces build the argument list from argv without the program name. An entry with true
    // takes a value, the others are plain switches.
    line = cli::ParseCommandLine({argv + 1, argv + argc}, {{"--help"},
                                                                   {"--version"},
                                                                   {"--engine", true},
                                                                   {"--reference", true},
                                                                   {"--label", true},
                                                                   {"--executor", true},
                                                                   {"--executor-image", true},
                                                                   {"--expect", true},
                                                                   {"--strict-expect"},
                                                                   {"--write-expect", true},
                                                                   {"--op", true},
                                                                   {"--pc", true},
                                                                   {"--rc", true},
                                                                   {"--max-report", true},
                                                                   {"--summary"},
                                                                   {"--quiet"},
                                                                   {"--group"},
                                                                   {"--format", true}});
    filters = conformance::Filters::Of(line);
  } catch (const cli::UsageError& error) {
    Usage(error.what());
  }
  // Answered before the other options are checked, so --help works beside a bad --format, for
  // instance.
  if (const auto status =
          cli::HelpOrVersion(line, kUsage, "numeric-cases " ROUNDING_PROBES_VERSION))
    return *status;
  conformance::ReportOptions report;
  report.summary = line.Has("--summary");
  report.quiet = line.Has("--quiet");
  report.group = line.Has("--group");
  report.strictExpect = line.Has("--strict-expect");
  if (line.Has("--format")) {
    const std::string text = line.Value("--format");
    static constexpr std::pair<const char*, conformance::ReportFormat> kFormats[] = {
        {"text", conformance::ReportFormat::Text},
        {"tsv", conformance::ReportFormat::Tsv},
        {"json", conformance::ReportFormat::Json},
        {"junit", conformance::ReportFormat::JUnit},
        {"tap", conformance::ReportFormat::Tap}};
    bool known = false;
    // The names in the table differ, so at most one entry matches and the loop needs no break.
    for (const auto& [name, chosen] : kFormats)
      if (text == name) {
        report.format = chosen;
        known = true;
      }
    if (!known) Usage("--format '" + text + "': text, tsv, json, junit or tap");
  }
  long maxReport = 20;
  if (line.Has("--max-report")) {
    const std::string text = line.Value("--max-report");
    // maxReport is signed, so from_chars accepts "-5", and the test for a negative number below is
    // needed. "5x" stops at the x and an empty text gives an error; both are refused. 0 passes,
    // and stands for no limit.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), maxReport);
    if (error != std::errc() || end != text.data() + text.size() || maxReport < 0)
      Usage("--max-report '" + text + "' is not a count");
  }
  const std::string engineName = line.Value("--engine", "all");
  const std::string referenceName = line.Value("--reference");
  const std::string label = line.Value("--label");
  const std::string expectFile = line.Value("--expect");
  // Kept apart from the copy in the report options: this one decides the exit status at the end,
  // the other goes to the report writer.
  const bool strictExpect = line.Has("--strict-expect");
  // An option given with an empty value must be told from one not given. An empty --reference
  // would otherwise skip the block that sets the reference, and the run would judge the engines
  // against the table instead.
  if (line.Has("--label") && label.empty()) Usage("--label needs a name");
  if (line.Has("--reference") && referenceName.empty()) Usage("--reference needs an engine");
  const std::vector<std::string>& files = line.operands;

  // Borrowed pointers: nothing here frees the engines, and the list is replaced below if an
  // executor is used.
  std::vector<const x87::X87Engine*> engines;
  if (engineName == "all") {
    for (const x87::X87Engine* engine : x87::AvailableEngines()) engines.push_back(engine);
  } else if (const x87::X87Engine* engine = x87::EngineNamed(engineName)) {
    engines.push_back(engine);
  } else {
    Usage("--engine '" + engineName + "': this build has no such engine");
  }

  // Declared at this level because the list of engines will point to the engine inside it, which
  // must outlast both readings of the tables.
  std::optional<conformance::ExecutorRun> executor;
  if (line.Has("--executor")) {
    // The executor replaces the whole list of engines, so an engine or a reference named beside it
    // is refused instead of being silently dropped.
    if (line.Has("--engine") || line.Has("--reference"))
      Usage("--executor is the engine under test: no --engine or --reference with it");
    if (line.Value("--executor").empty()) Usage("--executor needs a command");
    const std::string image = line.Value("--executor-image", "108");
    if (image != "108" && image != "94") Usage("--executor-image '" + image + "': 108 or 94");
    executor.emplace(line.Value("--executor"), image == "94" ? conformance::SaveImage::Real94
                                                             : conformance::SaveImage::Protected108);
    // Drops the engines gathered above, which are all of the build's since --engine was not given,
    // and leaves the executor's alone under test.
    engines = {&executor->Engine()};
  } else if (line.Has("--executor-image")) {
    // Refused because the option would have no effect without an executor.
    Usage("--executor-image needs --executor COMMAND");
  }

  std::optional<conformance::Expectations> expectations;
  // Known failures that cannot be read leave no verdict to give, and
  // nothing is run; a CI report says so too.
  const auto unreadableExpectations = [&](const std::string& why) {
    std::cerr << "numeric-cases: " << why << "\n";
    if (report.format == conformance::ReportFormat::JUnit ||
        report.format == conformance::ReportFormat::Tap) {
      // An otherwise empty run that carries only the reason, so that the JUnit or TAP output still
      // records a failure. In the other formats the reason goes to standard error alone.
      conformance::TableRun nothing;
      nothing.expectationsSource = expectFile;
      nothing.expectationsUnreadable = why;
      conformance::WriteReport(std::cout, nothing, report);
    }
    return 2;
  };
  if (!expectFile.empty()) {
    // Opening a stream need not set errno, so it is cleared first; if it is still 0 after a
    // failure, the message falls back to "a read error".
    errno = 0;
    std::ifstream in(expectFile);
    if (!in)
      return unreadableExpectations("cannot read " + expectFile + ": " +
                                    (errno != 0 ? std::strerror(errno) : "a read error"));
    try {
      expectations = conformance::Expectations::Read(in, expectFile);
    } catch (const std::invalid_argument& error) {
      return unreadableExpectations(error.what());
    }
  } else if (strictExpect) {
    // Without a file there are no patterns that could be stale, so the option would check nothing.
    Usage("--strict-expect needs --expect FILE");
  }
  // Holds a plain pointer into the optional above, so the expectations must not be replaced or
  // reset while the runner is in use.
  conformance::Judging judging{nullptr, label, expectations ? &*expectations : nullptr};
  if (!referenceName.empty()) {
    if (line.Has("--engine")) Usage("--reference and --engine: the reference is the engine");
    // Stays null when no reference is asked for, and the table's own results are then the measure.
    judging.reference = x87::EngineNamed(referenceName);
    if (judging.reference == nullptr)
      Usage("--reference '" + referenceName + "': this build has no such engine");
  }
  // With an executor the tables are read twice, to gather its job and to
  // judge its results: standard input is kept for the second reading.
  std::optional<std::string> keptInput;
  // Reads every table into `into`; one that cannot be read is told to
  // `cannotRead` and the others are read still.
  const auto readTables = [&](conformance::TableRunner& into, const auto& cannotRead) {
    if (files.empty() || (files.size() == 1 && files[0] == "-")) {
      // Standard input can be read only once, so the first of the two readings copies it whole and
      // the second finds the copy. Without an executor there is one reading, straight from the
      // stream, and nothing is held in memory.
      if (executor && !keptInput) {
        std::ostringstream text;
        text << std::cin.rdbuf();
        keptInput = text.str();
      }
      // Made anew on each call, so that every reading starts at the beginning of the kept text.
      std::istringstream kept(keptInput.value_or(""));
      std::istream& in = keptInput ? kept : std::cin;
      // A read error ends the lines early: what was read is no verdict.
      if (!into.Read(in, "standard input") || std::ferror(stdin) != 0)
        cannotRead("standard input", "a read error");
      return;
    }
    for (const std::string& name : files) {
      // On some systems a directory opens like a file and fails only when read, so it is named
      // here with a clear reason. With an error code the test does not throw; a path it cannot
      // examine counts as no directory and is left for the open below to report.
      std::error_code error;
      if (std::filesystem::is_directory(name, error)) {
        cannotRead(name, "it is a directory");
        continue;
      }
      // Cleared for each file, so that the reason given for one does not come from the file before
      // it.
      errno = 0;
      std::ifstream file(name, std::ios::binary);
      if (!file || !into.Read(file, name))
        cannotRead(name, errno != 0 ? std::strerror(errno) : "a read error");
    }
  };
  if (executor) {
    // Uses the same engines and filters as the judging reading, so that the job holds the cases
    // that will be asked for later. What this runner finds is thrown away.
    conformance::TableRunner gathering(engines, filters, 1);
    // The judging reading below reports the tables it cannot read.
    readTables(gathering, [](const std::string&, const std::string&) {});
    try {
      // Must stand between the two readings: the job is complete only after the first, and the
      // second needs the results. If it fails there is nothing to judge, and no report is written.
      executor->Run();
    } catch (const conformance::ExecutorError& error) {
      std::cerr << "numeric-cases: " << error.what() << "\n";
      return 2;
    }
    // Only a notice on standard error; this loop does not touch the exit status.
    for (const auto& [number, records] : executor->OtherExceptions())
      std::cerr << "numeric-cases: the executor took exception " << number << " in " << records
                << " instructions (reported unsupported)\n";
  }
  conformance::TableRunner runner(engines, filters, maxReport, judging);
  // A table that cannot be read is no verdict, yet the others are run and
  // the report names it: a CI reads the report.
  bool unreadableTable = false;
  readTables(runner, [&](const std::string& name, const std::string& why) {
    std::cerr << "numeric-cases: cannot read " << name << ": " << why << "\n";
    // Must be told to the runner before Result is called below, so that the report can name the
    // table. The flag beside it serves the exit status.
    runner.CannotRead(name, why);
    unreadableTable = true;
  });
  conformance::TableRun run = runner.Result();
  // Taken after the reading, because the count of matches in each pattern comes from the judging.
  // The test for stale patterns at the end uses this copy.
  if (expectations) {
    run.expectations = expectations->All();
    run.expectationsSource = expectations->Source();
  }
  if (line.Has("--write-expect")) {
    const std::string path = line.Value("--write-expect");
    errno = 0;
    std::ofstream baseline(path);
    if (baseline) conformance::WriteBaseline(baseline, run);
    // The flush brings out a failed write while it can still be reported; the destructor would
    // close the file without a word. A failure here returns before the report is written.
    if (!baseline || !baseline.flush()) {
      std::cerr << "numeric-cases: cannot write " << path << ": "
                << (errno != 0 ? std::strerror(errno) : "a write error") << "\n";
      return 2;
    }
  }
  conformance::WriteReport(std::cout, run, report);
  errno = 0;
  // A stream that failed during the report stays failed, so this one test covers the earlier
  // writes as well as the last buffered bytes.
  if (!std::cout.flush()) {
    std::cerr << "numeric-cases: cannot write the report: "
              << (errno != 0 ? std::strerror(errno) : "a write error") << "\n";
    return 2;
  }
  // Tested after the report is out, so a reader still gets the results of the tables that could be
  // read. It comes before the mismatches are looked at, so a run with both ends with 2.
  if (run.unreadableLines != 0 || unreadableTable) return 2;
  // An empty table, or filters that match nothing, is no pass.
  if (run.cases == 0) {
    std::cerr
        << "numeric-cases: no cases read: the tables hold none that the filters let through\n";
    return 2;
  }
  bool stale = false;
  // A pattern is stale if no mismatch fitted it. It is worked out on every run but changes the
  // status only with --strict-expect.
  for (const conformance::Expectation& e : run.expectations) stale = stale || e.matched == 0;
  // The condition groups as (no mismatches and not strictly stale) ? 0 : 1. With no mismatches and
  // one unused pattern the status is 0, or 1 under --strict-expect.
  return run.mismatches == 0 && !(strictExpect && stale) ? 0 : 1;
}
