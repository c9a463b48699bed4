#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The one reading of the tools' command lines: long options, each taking a
// value (`--op div` or `--op=div`) or none, given once at most; `--` ends
// the options; `-` alone and negative numbers (-19, -.5) are operands; `-h`
// is --help.
struct OptionSpec {
  std::string name;  // "--op"
  bool takesValue = false;
};

struct CommandLine {
  std::map<std::string, std::string> options;  // by name; "" for one without a value
  std::vector<std::string> operands;           // in order
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Value(const std::string& name, const std::string& otherwise = "") const {
    const auto found = options.find(name);
    return found == options.end() ? otherwise : found->second;
  }
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError naming an unknown option, a missing value, a value given
// to an option that takes none, or an option given twice.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<OptionSpec>& specs);

// What --help and --version answer, on standard output: the usage, or the
// tool's name and version. The exit status when either was asked for.
std::optional<int> HelpOrVersion(const CommandLine& line, std::string_view usage,
                                 std::string_view nameAndVersion);

}  // namespace cli
