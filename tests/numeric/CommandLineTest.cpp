// The tools' one reading of their command lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace {

using cli::ParseCommandLine;

// The second member marks an option that takes a value; left out, the option is a bare switch.
const std::vector<cli::OptionSpec> kSpecs = {
    {"--help"}, {"--summary"}, {"--op", true}, {"--engine", true}};

TEST(CommandLine, OptionsValuesAndOperandsInAnyOrder) {
  // A lone "-" and negative numbers such as "-19" and "-.5" count as operands, and "--" ends the
  // options, so the later "--op" and "-h" are operands too.
  const auto line = ParseCommandLine({"a.cases", "--op", "div,mul", "-", "--engine=model", "-19",
                                      "-.5", "--summary", "--", "--op", "-h"},
                                     kSpecs);
  EXPECT_EQ(line.Value("--op"), "div,mul");
  EXPECT_EQ(line.Value("--engine"), "model");
  EXPECT_TRUE(line.Has("--summary"));
  EXPECT_THAT(line.operands, testing::ElementsAre("a.cases", "-", "-19", "-.5", "--op", "-h"));
  // The short -h is accepted as --help although kSpecs lists only the long name.
  EXPECT_TRUE(ParseCommandLine({"-h"}, kSpecs).Has("--help"));
}

TEST(CommandLine, MistakesAreNamed) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--op"}, "--op needs a value"},
      {{"--summary=yes"}, "--summary takes no value"},
      {{"--op", "div", "--op=mul"}, "--op is given twice"},
  };
  for (const auto& c : cases) {
    try {
      ParseCommandLine(c.args, kSpecs);
      ADD_FAILURE() << "accepted " << c.args.front();
    } catch (const cli::UsageError& error) {
      // The whole message is compared here, so any rewording must be made in the table too. The
      // last row mixes "--op div" with "--op=mul" to show that both spellings count as one option.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
