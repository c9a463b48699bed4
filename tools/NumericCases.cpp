// numeric-cases: runs case tables on the engines of this build, reports the
// cases an engine gets wrong, and sums them up. See --help.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "x87/ControlLists.h"
#include "x87/Engines.h"
#include "conformance/Report.h"
#include "conformance/TableRun.h"

namespace {

constexpr const char* kUsage = R"(usage: numeric-cases [OPTIONS] [FILE...]

Runs every case of the case tables (the FILEs, or standard input) on the
engines of this build and reports each case an engine gets wrong.

options:
  --engine hardware|model|all  the engines to run (default all that the build has)
  --op LIST, --pc LIST, --rc LIST
                               only these operations, precisions (64,53,24) and
                               roundings (ne,dn,up,tz), each a comma list
  --max-report N               mismatch records printed (default 20, 0 for all)
  --summary                    per engine: cases, wrong results and right results
                               with wrong flags by operation x PC x RC, and how
                               often each flag was missing or extra
  --format text|tsv|json       the records and the summary (default text)
  --help, --version

Hex may be upper or lower case. A table the generator wrote ends with a
trailer that counts its cases; one cut short, or spliced with another, is
reported so. The report ends with "N passed, N failed" (cases x engines).
"--" ends the options.

exit status: 0 every engine agrees with every case; 1 a mismatch; 2 a usage
error, input that cannot be read (a file, a line, or the output), or no
cases read at all.
)";

[[noreturn]] void Usage(const std::string& message) {
  std::cerr << "numeric-cases: " << message << "\n(numeric-cases --help tells more)\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  conformance::Filters filters;
  conformance::ReportFormat format = conformance::ReportFormat::Text;
  std::string engineName = "all";
  long maxReport = 20;
  bool summary = false;
  std::vector<std::string> files;
  std::set<std::string> given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // An option given twice would silently replace the first.
    if (!given.insert(arg).second) Usage(arg + " is given twice");
    const auto value = [&] {
      if (i + 1 == args.size()) Usage(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "numeric-cases " << ROUNDING_PROBES_VERSION << "\n";
      return 0;
    } else if (arg == "--engine") {
      engineName = value();
    } else if (arg == "--op" || arg == "--pc" || arg == "--rc") {
      try {
        filters.Select(arg, value());
      } catch (const std::invalid_argument& error) {
        Usage(error.what());
      }
    } else if (arg == "--max-report") {
      const std::string text = value();
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), maxReport);
      if (error != std::errc() || end != text.data() + text.size() || maxReport < 0)
        Usage("--max-report '" + text + "' is not a count");
    } else if (arg == "--summary") {
      summary = true;
    } else if (arg == "--format") {
      const std::string text = value();
      if (text == "text")
        format = conformance::ReportFormat::Text;
      else if (text == "tsv")
        format = conformance::ReportFormat::Tsv;
      else if (text == "json")
        format = conformance::ReportFormat::Json;
      else
        Usage("--format '" + text + "': text, tsv or json");
    } else {
      Usage("unknown option '" + arg + "'");
    }
  }

  std::vector<const x87::X87Engine*> engines;
  if (engineName == "all") {
    for (const x87::X87Engine* engine : x87::AvailableEngines()) engines.push_back(engine);
  } else if (const x87::X87Engine* engine = x87::EngineNamed(engineName)) {
    engines.push_back(engine);
  } else {
    Usage("--engine '" + engineName + "': this build has no such engine");
  }

  conformance::TableRunner runner(engines, filters, maxReport);
  if (files.empty() || (files.size() == 1 && files[0] == "-")) {
    // A read error ends the lines early: what was read is no verdict.
    if (!runner.Read(std::cin, "standard input") || std::ferror(stdin) != 0) {
      std::cerr << "numeric-cases: cannot read standard input\n";
      return 2;
    }
  } else {
    for (const std::string& name : files) {
      std::error_code error;
      if (std::filesystem::is_directory(name, error)) {
        std::cerr << "numeric-cases: cannot read " << name << ": it is a directory\n";
        return 2;
      }
      errno = 0;
      std::ifstream file(name, std::ios::binary);
      if (!file || !runner.Read(file, name)) {
        std::cerr << "numeric-cases: cannot read " << name << ": "
                  << (errno != 0 ? std::strerror(errno) : "a read error") << "\n";
        return 2;
      }
    }
  }
  const conformance::TableRun& run = runner.Result();
  conformance::WriteReport(std::cout, run, format, summary);
  if (!std::cout.flush()) {
    std::cerr << "numeric-cases: cannot write the report\n";
    return 2;
  }
  if (run.unreadableLines != 0) return 2;
  // An empty table, or filters that match nothing, is no pass.
  if (run.cases == 0) {
    std::cerr << "numeric-cases: no cases read: the tables hold none that the filters let through\n";
    return 2;
  }
  return run.mismatches == 0 ? 0 : 1;
}
