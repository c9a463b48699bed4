// numeric-cases-generate: writes a case table with the results and flags an
// engine gives, by default the machine's own x87 where the build has one,
// else the model. Both give the same cases for the same arguments, or one
// of them is wrong. See --help.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance/Case.h"
#include "cli/CommandLine.h"
#include "conformance/ControlLists.h"
#include "conformance/OperandMix.h"
#include "conformance/StateCase.h"
#include "conformance/StateMix.h"
#include "conformance/Systematic.h"
#include "conformance/TranscendentalMix.h"
#include "conformance/TableRun.h"
#include "x87/Engines.h"
#include "x87/X87Series.h"
#if defined(X87_HARDWARE_ENGINE)
#include "x87/HardwareX87Engine.h"
#endif

namespace {

// Turns the command line into one table on standard output, from one chosen engine. After the
// options are parsed, main goes one of four ways: the listing, the completion of a file, the unit
// table or the value table. In both generated tables the cases flow from a generator through a
// lambda that filters, runs, prints and counts them, between a header written first and a trailer
// written last with the count. Diagnostics go to standard error, and a bad argument or a failed
// write ends the program with status 2.
constexpr const char* kUsage = R"(usage: numeric-cases-generate [OPTIONS] SEED COUNT
       numeric-cases-generate [OPTIONS] systematic
       numeric-cases-generate [OPTIONS] transcendental SEED COUNT
       numeric-cases-generate [OPTIONS] unit SEED COUNT
       numeric-cases-generate [OPTIONS] unit systematic
       numeric-cases-generate [OPTIONS] --complete FILE
       numeric-cases-generate --list

Writes a case table to standard output: COUNT seeded random cases for every
operation under every precision and rounding, or the systematic level (every
combination of chosen exponents and significand patterns), each with the
result and flags the engine gives. SEED is a whole number below 2^64, COUNT
one from 1 to 10000000. The header names the engine (and on the hardware the
processor) the expected results came from; the trailer counts the cases.
The random mix and the systematic level leave the transcendentals out.

With "transcendental", the eight (fsin ... fyl2xp1) alone: COUNT seeded
random cases from each of their domains under each rounding, the edges of
the trigonometric reduction near k pi/2 (the processor's 66-bit pi), the
range limits and the special operands; each section starts with a comment
naming the operation and the domain.

With "unit", whole-unit cases: COUNT random instructions from random whole
states, or every instruction from edge states, each with the state, memory
operand and EFLAGS the engine's unit leaves. --complete FILE writes FILE
with each unit case's state after it (after "->") from the engine, its
before-part and comments as they are, every other line unchanged (each read
as numeric-cases reads it: one it would refuse stops the run, named by its
line): a way to write a table of one's own.

options:
  --engine hardware|model  the engine that computes the results (default: the
                           machine's own x87 where the build has one)
  --op LIST, --pc LIST, --rc LIST
                           only these operations, precisions (64,53,24) and
                           roundings (ne,dn,up,tz), each a comma list; in a
                           unit table, --op names instructions by mnemonic
                           ('*' for any run of characters: fld*, f*p; "unit"
                           all) and a case goes by its control word before
  --domain LIST            with "transcendental": only these domains, a comma
                           list of below-1, to-2^10, to-2^63, beyond-2^63
                           (the trigonometric ones), own (the others'),
                           edges, limits, specials
  --operands-only          the cases without results ("OP PC RC A B"), for a
                           harness to complete with " -> RESULT FLAGS" and
                           numeric-cases --reference to check; with "unit",
                           each state before alone ("unit INSN ... R7"), for
                           " -> RESULT MEM EFLAGS CW SW TW FOP R0..R7"
  --list                   the operations and how a table writes their cases
  --help, --version
  --                       ends the options

exit status: 0 the table is written whole; 2 a usage error, or the table
could not be written (it is then incomplete, and says nothing of its end).
)";

// Ends the process instead of returning, so the code after a call can rely on the value just
// checked. The message goes to standard error, since standard output may be redirected into a
// table.
[[noreturn]] void Usage(const std::string& message) {
  std::cerr << "numeric-cases-generate: " << message
            << "\n(numeric-cases-generate --help tells more)\n";
  std::exit(2);
}

// A whole number in decimal digits alone, within [low, high].
std::uint64_t WholeNumber(const std::string& text, const char* what, std::uint64_t low,
                          std::uint64_t high) {
  // from_chars skips no leading blanks and takes no sign for an unsigned type. It stops at the
  // first character that is no digit, so "12x" leaves end short of the text, and 2^64 comes back
  // as an error instead of wrapping to 0.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '+' || error != std::errc() || end != text.data() + text.size() ||
      value < low || value > high)
    Usage(std::string(what) + " '" + text + "' is not a whole number from " + std::to_string(low) +
          " to " + std::to_string(high));
  // Reached only with a value in range, as Usage does not return.
  return value;
}

// The switch has no default, so a compiler can warn when a new ResultForm lacks a case. Class
// breaks out to the return at the end, which also gives the function a value on every path.
const char* Notation(conformance::ResultForm form) {
  switch (form) {
    case conformance::ResultForm::Extended:
      return "SSSS:MMMMMMMMMMMMMMMM";
    case conformance::ResultForm::Memory:
      return "the memory's hex digits";
    case conformance::ResultForm::Comparison:
      return "lt, eq, gt or un";
    case conformance::ResultForm::Remainder:
      return "SSSS:MMMMMMMMMMMMMMMM q=N c2=B";
    case conformance::ResultForm::Extract:
      return "the exponent, then the significand";
    case conformance::ResultForm::Reduced:
      return "SSSS:MMMMMMMMMMMMMMMM c2=B";
    case conformance::ResultForm::ReducedPair:
      return "the sine, the cosine, c2=B";
    case conformance::ResultForm::Class:
      break;
  }
  return "the sign and the class";
}

// Prints one tab-separated line for each operation. One without register operands shows the width
// of its memory operand, so 8 memory digits print "8 hex digits"; two operands print "A B", and a
// single one "A -", the dash holding the place of B.
void List() {
  for (const auto& [name, op] : conformance::kOperations) {
    const conformance::CaseForm form = conformance::FormOf(op);
    std::cout << name << "\t"
              << (form.operands == 0 ? std::to_string(form.memoryDigits) + " hex digits"
                                     : std::string(form.operands == 2 ? "A B" : "A -"))
              << "\t-> " << Notation(form.result) << "\n";
  }
}

// The comparison stays inside the #if because the HardwareX87Engine header is included under the
// same condition. A build without that engine goes straight to the general form.
std::string Source(const x87::X87Engine& engine) {
#if defined(X87_HARDWARE_ENGINE)
  if (engine.Name() == "hardware")
    return "the hardware engine on " + x87::HardwareX87Engine::Processor();
#endif
  return "the " + std::string(engine.Name()) + " engine";
}

// Reads errno, so it must be called before anything else can change it, and the generating code
// sets errno to 0 before its first case. If errno is still 0, the message falls back to "a write
// error". The status is returned, so a caller can return it from main or hand it to std::exit.
int Failed() {
  std::cerr << "numeric-cases-generate: cannot write the table: "
            << (errno != 0 ? std::strerror(errno) : "a write error") << "\n";
  return 2;
}

// A table of unit cases, random or systematic, from the engine's unit; or
// their states before alone, for a harness of its own to complete.
int UnitTable(const std::vector<std::string>& words, const std::vector<std::string>& args,
              const x87::X87Engine& engine, const conformance::Filters& filters,
              bool operandsOnly) {
  // The caller has already taken the word "unit" off, so what is left is either "systematic" alone
  // or SEED and COUNT.
  const bool systematic = words.size() == 1 && words[0] == "systematic";
  if (!systematic && words.size() != 2) Usage("unit: SEED COUNT or systematic");
  const conformance::UnitExecute unit = conformance::UnitOf(engine);
  // Writing only the states before runs nothing, so an engine without a unit is refused only when
  // results are wanted. The null pointer is then never called, because the lambda below picks the
  // bare case.
  if (unit == nullptr && !operandsOnly)
    Usage("the " + std::string(engine.Name()) + " engine has no unit");
  // The header repeats the whole command line, options included, so that a reader can make the
  // same table again. That is why args is passed in beside the shortened words.
  std::string arguments;
  for (const std::string& arg : args) arguments += " " + arg;
  std::cout << conformance::kGeneratedHeader << arguments << "; "
            << (operandsOnly ? "states before only, for a harness to complete with ' -> RESULT "
                               "MEM EFLAGS CW SW TW FOP R0..R7'"
                             : "expected states from " + Source(engine))
            << "; " << conformance::kTrailerPromise << "\n";
  long long written = 0;
  // Cleared so that a failure reported later does not carry the reason of some earlier, unrelated
  // call.
  errno = 0;
  // Takes the case by value because it changes it. The filter comes first, so a rejected case
  // costs no run of the engine and is not counted in the trailer.
  const auto write = [&](conformance::StateCase c) {
    if (!filters.AcceptsUnit(c.opcode, x87::ControlWord(c.before.state.control))) return;
    // Cleared for both branches, so the case is printed bare or handed to Run in the same
    // condition, whatever the generator had set.
    c.expected = false;
    std::cout << conformance::FormatStateCase(operandsOnly ? c : conformance::Run(c, unit)) << "\n";
    // Stops at the first failure the stream shows. Output is buffered, so a full disk may show
    // only some cases later, or at the last flush.
    if (!std::cout) std::exit(Failed());
    ++written;
  };
  if (systematic) {
    conformance::SystematicStateCases(write);
  } else {
    const std::uint64_t seed = WholeNumber(words[0], "SEED", 0, UINT64_MAX);
    const std::uint64_t count = WholeNumber(words[1], "COUNT", 1, 10000000);
    conformance::StateMix mix(seed);
    // COUNT is the number of cases drawn, not written. With --rc up, 1000 draws write only the
    // cases whose control word rounds up, and the trailer gives that smaller number.
    for (std::uint64_t i = 0; i < count; ++i) write(mix.NextCase());
  }
  std::cout << conformance::kTrailer << written << "\n";
  // The flush pushes out what is still buffered; without it a failure on the last bytes would
  // still end with status 0.
  return std::cout.flush() ? 0 : Failed();
}

// FILE with each unit case's state after it from the engine.
int Complete(const std::string& path, const x87::X87Engine& engine) {
  // Every unit case here is run, so unlike in the unit table a missing unit is always an error. It
  // is checked before the file is opened.
  const conformance::UnitExecute unit = conformance::UnitOf(engine);
  if (unit == nullptr) Usage("the " + std::string(engine.Name()) + " engine has no unit");
  std::ifstream in(path);
  if (!in) {
    std::cerr << "numeric-cases-generate: cannot read " << path << ": " << std::strerror(errno)
              << "\n";
    return 2;
  }
  long long number = 0;
  for (std::string text; std::getline(in, text);) {
    // Counts every line, comments and blank ones too, so the number in an error message matches
    // the one an editor shows.
    ++number;
    // As numeric-cases reads it: a byte-order mark before the first line
    // alone is skipped, and every other line must read as a case or a comment.
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    try {
      // A line that is not a unit case is parsed only for the exception a bad one throws. The
      // result is dropped and the text goes out as it was read.
      if (!conformance::IsStateCase(text)) {
        conformance::ParseCase(text);
        std::cout << text << "\n";
        continue;
      }
      // The line is printed anew from the parsed case, so the comment is cut out first and put
      // back behind it. Two spaces go before the '#', whatever blanks stood there.
      const auto hash = text.find('#');
      const std::string comment = hash == std::string::npos ? "" : "  " + text.substr(hash);
      const conformance::StateCase c = conformance::ParseStateCase(text);
      std::cout << conformance::FormatStateCase(conformance::Run(c, unit)) << comment << "\n";
    } catch (const conformance::CaseSyntaxError& error) {
      // The lines before the refused one are already written by now, so only the status tells that
      // the output is incomplete.
      std::cerr << "numeric-cases-generate: " << path << " line " << number << ": " << error.what()
                << "\n";
      return 2;
    }
  }
  // getline ends the loop in the same way at the end of the file and on a read error. Without this
  // test a file read only in part would pass as completed.
  if (in.bad()) {
    std::cerr << "numeric-cases-generate: cannot read " << path << "\n";
    return 2;
  }
  return std::cout.flush() ? 0 : Failed();
}

}  // namespace

int main(int argc, char** argv) {
  // Kept whole, without the program name, because the table headers repeat it after parsing has
  // split options from operands.
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::CommandLine line;
  conformance::Filters filters;
  try {
    // The second value, true, marks an option that takes an argument. Filters::Of stands in the
    // same try, so a UsageError from a filter list is reported like one from the parser.
    line = cli::ParseCommandLine(args, {{"--help"},
                                                {"--version"},
                                                {"--list"},
                                                {"--operands-only"},
                                                {"--domain", true},
                                                {"--complete", true},
                                                {"--engine", true},
                                                {"--op", true},
                                                {"--pc", true},
                                                {"--rc", true}});
    filters = conformance::Filters::Of(line);
  } catch (const cli::UsageError& error) {
    Usage(error.what());
  }
  // A status here means that --help or --version was answered and the program is done; an empty
  // one means to go on.
  if (const auto status = cli::HelpOrVersion(
          line, kUsage, "numeric-cases-generate " ROUNDING_PROBES_VERSION))
    return *status;
  // The first engine of the list is the default, so the order of AvailableEngines decides it.
  // front() needs the list not to be empty.
  const x87::X87Engine* engine = x87::AvailableEngines().front();
  if (line.Has("--engine")) {
    const std::string name = line.Value("--engine");
    engine = x87::EngineNamed(name);
    if (engine == nullptr) Usage("--engine '" + name + "': this build has no such engine");
  }
  // Comes after the engine check, so a wrong --engine is refused even with --list.
  if (line.Has("--list")) {
    List();
    return std::cout.flush() ? 0 : 2;
  }
  const bool operandsOnly = line.Has("--operands-only");
  // Decided before the operands are looked at, since a completion needs no SEED or COUNT.
  if (line.Has("--complete")) return Complete(line.Value("--complete"), *engine);
  const std::vector<std::string>& words = line.operands;
  if (!words.empty() && words[0] == "unit")
    return UnitTable(std::vector<std::string>(words.begin() + 1, words.end()), args, *engine,
                     filters, operandsOnly);
  const bool systematic = words.size() == 1 && words[0] == "systematic";
  const bool transcendental = !words.empty() && words[0] == "transcendental";
  // "transcendental 7 100" has three words and "7 100" has two, so each form is checked against
  // its own number. Past this point the words indexed below are known to exist.
  if (transcendental ? words.size() != 3 : !systematic && words.size() != 2)
    Usage(transcendental       ? "transcendental: SEED COUNT"
          : words.size() == 1 ? "'" + words[0] + "': SEED COUNT or systematic"
                              : "SEED COUNT or systematic");
  if (line.Has("--domain") && !transcendental) Usage("--domain: only with transcendental");
  const std::vector<std::string_view> allDomains = conformance::TranscendentalDomains();
  std::vector<std::string> domains;
  if (line.Has("--domain")) {
    const std::string list = line.Value("--domain");
    // The test is <= so that an empty last item is looked at too. For "edges," the second round
    // starts at 6, the size, gives an empty name and is refused. For "edges,limits" the second
    // name ends at 12, at becomes 13 and the loop ends.
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      const std::string name = list.substr(at, comma - at);
      if (std::find(allDomains.begin(), allDomains.end(), name) == allDomains.end())
        Usage("--domain '" + name + "': not a domain (below-1, to-2^10, to-2^63, beyond-2^63, own, "
              "edges, limits, specials)");
      domains.push_back(name);
      at = comma + 1;
    }
  }
  std::uint64_t seed = 0, count = 0;
  // The word "transcendental" shifts both numbers by one place. A systematic table uses neither,
  // so they stay 0. Both are checked before the header is written, so a bad number leaves standard
  // output empty.
  if (!systematic) {
    seed = WholeNumber(words[transcendental ? 1 : 0], "SEED", 0, UINT64_MAX);
    count = WholeNumber(words[transcendental ? 2 : 1], "COUNT", 1, 10000000);
  }

  std::string arguments;
  for (const std::string& arg : args) arguments += " " + arg;
  std::cout << conformance::kGeneratedHeader << arguments << "; "
            << (operandsOnly ? "operands only, for a harness to complete with ' -> RESULT FLAGS'"
                             : "expected results from " + Source(*engine) + "; " +
                                   std::string(conformance::kC1Promise))
            << "; " << conformance::kTrailerPromise << "\n";
  const x87::X87Series series(*engine, x87::SeriesFlags::PerOperation);
  long long written = 0;
  const auto failed = [] {
    std::cerr << "numeric-cases-generate: cannot write the table: "
              << (errno != 0 ? std::strerror(errno) : "a write error") << "\n";
    return 2;
  };
  errno = 0;
  // The one way by which a value case reaches the table, whichever generator made it, so the
  // filter and the count hold for all three. With --operands-only the engine is not run.
  const auto write = [&](const conformance::Case& c) {
    if (!filters.Accepts(c)) return;
    std::cout << (operandsOnly ? conformance::FormatOperands(c)
                               : conformance::Format(c, conformance::Run(c, *engine)))
              << "\n";
    // A full disk ends the table here: the rest would be lost unseen.
    if (!std::cout) std::exit(failed());
    ++written;
  };
  if (systematic) {
    conformance::ForEachSystematicCase(write);
  } else if (transcendental) {
    // A comment where a section of an operation and a domain starts.
    std::string section;
    conformance::ForEachTranscendentalCase(
        seed, count, [&](const conformance::Case& c, std::string_view domain) {
          // An empty list of domains means that --domain was not given, and every domain passes.
          if (!domains.empty() &&
              std::find(domains.begin(), domains.end(), domain) == domains.end())
            return;
          // write tests the same filter again, but it must be tested here first: otherwise a
          // heading would be printed for a section whose cases are all filtered out.
          if (!filters.Accepts(c)) return;
          const std::string name = std::string(conformance::OperationName(c.op)) + " " +
                                   std::string(domain);
          // Printed only when the name differs from that of the last case written, and before the
          // case itself, so each heading stands directly above its section.
          if (name != section) std::cout << "# " << name << "\n";
          section = name;
          write(c);
        });
  } else {
    // One generator serves all the loops, so a case depends on how many were drawn before it.
    // Changing the order of the loops would change the cases a seed gives. COUNT holds for each
    // combination: with three precisions and four roundings, a COUNT of 10 draws 120 cases for
    // each operation.
    conformance::OperandMix mix(seed);
    for (const auto& [opName, op] : conformance::kOperations)
      if (!conformance::Transcendental(op))
      for (const auto& [precisionName, precision] : conformance::kPrecisions)
        for (const auto& [roundingName, rounding] : conformance::kRoundings)
          for (std::uint64_t i = 0; i < count; ++i) {
            // Drawn whatever the filters, so that a filtered table holds the
            // very cases of the whole one.
            const conformance::Case c = mix.NextCase(op, precision, rounding);
            write(c);
          }
  }
  // Comes last and counts the cases written, not those drawn, so that a reader can tell a table
  // that was cut short.
  std::cout << conformance::kTrailer << written << "\n";
  return std::cout.flush() ? 0 : failed();
}
