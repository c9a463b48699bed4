/*
 * Sorts a tool's arguments into options and operands in one pass, then answers help and version
 * requests from the result. The first bad argument throws, so a returned CommandLine has passed
 * the checks. --help and --version are accepted only if the caller's specs list them.
 */
#include "cli/CommandLine.h"

#include <cctype>
#include <iostream>

namespace cli {

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<OptionSpec>& specs) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    const bool operand = optionsEnded || arg.size() < 2 || arg[0] != '-' || arg[1] == '.' ||
                         std::isdigit(static_cast<unsigned char>(arg[1])) != 0;
    if (operand) {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Renamed before the lookup, so -h beside --help counts as given twice.
    if (arg == "-h") arg = "--help";
    std::string value;
    bool valueGiven = false;
    // Only the first equals sign splits: --op=a=b gives --op the value a=b.
    if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      valueGiven = true;
    }
    const OptionSpec* rule = nullptr;
    for (const OptionSpec& candidate : specs)
      if (candidate.name == arg) rule = &candidate;
    if (rule == nullptr) throw UsageError("unknown option '" + arg + "'");
    if (line.Has(arg)) throw UsageError(arg + " is given twice");
    if (rule->takesValue && !valueGiven) {
      if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
      // The next argument is taken whatever it looks like, even --, and the loop then skips it.
      value = args[++i];
    } else if (!rule->takesValue && valueGiven) {
      throw UsageError(arg + " takes no value");
    }
    line.options[arg] = value;
  }
  return line;
}

std::optional<int> HelpOrVersion(const CommandLine& line, std::string_view usage,
                                 std::string_view nameAndVersion) {
  if (!line.Has("--help") && !line.Has("--version")) return std::nullopt;
  std::cout << (line.Has("--help") ? usage : nameAndVersion);
  if (!line.Has("--help")) std::cout << "\n";
  // Flushing here turns a failed write into status 2.
  return std::cout.flush() ? 0 : 2;
}

}  // namespace cli
