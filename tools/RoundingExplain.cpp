// rounding-explain: every step of the window's sequences, or of a rounding,
// a truncation or a power of a value the user gives, with the control word,
// the bits, the exact decimals and the flags of each.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "explain/Explain.h"
#include "explain/Render.h"
#include "numeric/PlatformEngine.h"
#include "x87/Engines.h"

namespace {

// The defaults and exit statuses described here are set by literals in main, such as digits = 40
// and return 2, so a change on one side needs the same change on the other.
constexpr const char* kUsage = R"(usage: rounding-explain [OPTIONS] [COMMAND]

commands:
  button1                 the steps behind the first button's lines (the default)
  button2                 the steps behind the second button's lines
  round VALUE DIGIT       RoundToDecimal(VALUE, DIGIT), against exact decimal rounding
  trunc VALUE             TruncateToInt64(VALUE)
  power BASE EXPONENT     IntegerPower(BASE, EXPONENT)

VALUE is extended bits (4001:9FFFFFFFFFFFFFFF), a decimal a program holds in a
double (1.005: the nearest double, widened exactly), or a decimal read straight
into extended (1.005L: the nearest extended value, ties to even).

options:
  --engine hardware|model|both   the engine to compute on (default: the program's own);
                                 both: each step on every engine, differences marked
  --digits N|all                 significant digits of exact decimals (default 40)
  --format text|json             aligned text (default) or JSON
  --help, --version

exit status: 0 explained; 1 the operation failed as the control word demands
(the failure is shown); 2 a usage error or a value that cannot be read.
)";

// Ends the process, so callers rely on it not returning: ValueArgument dereferences its optional
// right after the check, and main goes on with options it takes as valid.
[[noreturn]] void Usage(const std::string& message) {
  std::cerr << "rounding-explain: " << message << "\n(rounding-explain --help tells more)\n";
  std::exit(2);
}

template <class Int>
Int Integer(const std::string& text, const char* what, long long low, long long high) {
  long long value = 0;
  // from_chars reports empty text and long long overflow through error, but stops quietly at a
  // character it cannot use. Comparing end with the end of the text therefore rejects "12x", which
  // would otherwise pass as 12.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    Usage(std::string(what) + " '" + text + "' is not an integer from " + std::to_string(low) +
          " to " + std::to_string(high));
  // The cast keeps the value as long as low and high both fit Int, which each caller must see to.
  return static_cast<Int>(value);
}

explain::Value ValueArgument(const std::string& text, const char* what) {
  const auto value = explain::ParseValue(text);
  if (!value)
    Usage(std::string(what) + " '" + text +
          "' is neither SSSS:MMMMMMMMMMMMMMMM bits nor a decimal in the format's range");
  return *value;
}

}  // namespace

int main(int argc, char** argv) {
  cli::CommandLine line;
  try {
    line = cli::ParseCommandLine(
        {argv + 1, argv + argc},
        {{"--help"}, {"--version"}, {"--engine", true}, {"--format", true}, {"--digits", true}});
  } catch (const cli::UsageError& error) {
    Usage(error.what());
  }
  // Comes before the checks on the other options' values, so a request for help is answered even
  // next to a bad --format.
  if (const auto status =
          cli::HelpOrVersion(line, kUsage, "rounding-explain " ROUNDING_PROBES_VERSION))
    return *status;
  const std::string engineName = line.Value("--engine");
  const std::string format = line.Value("--format", "text");
  if (format != "text" && format != "json") Usage("--format '" + format + "': text or json");
  int digits = 40;
  if (line.Has("--digits")) {
    const std::string value = line.Value("--digits");
    // Zero tells the renderers to print all digits. The accepted range starts at 1, so a typed 0
    // is refused and not taken as "all".
    digits = value == "all" ? 0 : Integer<int>(value, "--digits", 1, 100000);
  }
  const std::vector<std::string>& words = line.operands;
  // An empty name given explicitly would look like an absent option below and silently select the
  // program's own engine.
  if (line.Has("--engine") && engineName.empty()) Usage("--engine needs a name");

  std::vector<x87::X87Engine*> engines;
  if (engineName.empty()) {
    engines.push_back(&numeric::PlatformEngine());
  } else if (engineName == "both") {
    const auto available = x87::AvailableEngines();
    if (available.size() < 2) Usage("--engine both: this build has the model only");
    // The list's order is kept, hardware before model.
    engines.assign(available.begin(), available.end());
  } else if (x87::X87Engine* engine = x87::EngineNamed(engineName)) {
    engines.push_back(engine);
  } else {
    Usage("--engine '" + engineName + "': this build has no such engine");
  }

  explain::Request request;
  const std::string command = words.empty() ? "button1" : words[0];
  // Must run before words[1] or words[2] is read. The command itself is not counted: "round 1.005
  // 2" has three words and gives 2. With no words at all, size() - 1 would wrap to a huge unsigned
  // number, hence the separate zero.
  const auto expect = [&](std::size_t count, const char* form) {
    const std::size_t given = words.empty() ? 0 : words.size() - 1;
    if (given != count) Usage(command + " takes " + form);
  };
  if (command == "button1" || command == "button2") {
    expect(0, "no arguments");
    request.kind =
        command == "button1" ? explain::Request::Kind::Button1 : explain::Request::Kind::Button2;
  } else if (command == "round") {
    expect(2, "VALUE DIGIT");
    request.kind = explain::Request::Kind::Round;
    request.value = ValueArgument(words[1], "VALUE");
    // The limits are those of a signed 8-bit integer.
    request.digit = Integer<int>(words[2], "DIGIT", -128, 127);
  } else if (command == "trunc") {
    expect(1, "VALUE");
    request.kind = explain::Request::Kind::Trunc;
    request.value = ValueArgument(words[1], "VALUE");
  } else if (command == "power") {
    expect(2, "BASE EXPONENT");
    request.kind = explain::Request::Kind::Power;
    request.value = ValueArgument(words[1], "BASE");
    request.exponent = Integer<std::int32_t>(words[2], "EXPONENT", INT32_MIN, INT32_MAX);
  } else {
    Usage("unknown command '" + command + "'");
  }

  const explain::Explanation explanation = explain::Explain(request, engines);
  std::cout << (format == "json" ? explain::RenderJson(explanation, digits)
                                 : explain::RenderText(explanation, digits));
  // Flushing here brings out a failed write, such as one to a full disk, while it can still change
  // the exit status.
  if (!std::cout.flush()) {
    std::cerr << "rounding-explain: cannot write the output\n";
    return 2;
  }
  // The first run alone decides between 0 and 1, also with --engine both. front() needs at least
  // one run; engines is not empty here, as each branch above adds an engine or exits.
  return explanation.runs.front().failure.empty() ? 0 : 1;
}
