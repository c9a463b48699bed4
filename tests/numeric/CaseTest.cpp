#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "numeric/cases/Case.h"

namespace {

using numeric::cases::ParseCase;

TEST(CaseTable, ReadsACaseAndWritesItBackTheSame) {
  const char* line =
      "mul 53 dn 4001:9FFFFFFFFFFFFFFF 3FFF:8000000000000000 -> 4001:A000000000000000 dp";
  const auto c = ParseCase(std::string(line) + "  # a reason");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->op, numeric::cases::Op::Mul);
  EXPECT_EQ(c->Word().Precision(), numeric::PrecisionControl::Double53);
  EXPECT_EQ(c->Word().Rounding(), numeric::RoundingControl::Down);
  EXPECT_EQ(c->Word().Masked(), numeric::X87Flags::FromBits(0x3F));
  EXPECT_EQ(c->expected.flags, numeric::X87Flag::Denormal | numeric::X87Flag::Precision);
  EXPECT_EQ(numeric::cases::Format(*c, c->expected), line);
  EXPECT_FALSE(ParseCase("# a comment").has_value());
  EXPECT_FALSE(ParseCase("   ").has_value());
}

TEST(CaseTable, MalformedLinesSayWhatIsWrong) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"mull 64 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "unknown operation 'mull'"},
      {"rint 80 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "unknown precision '80'"},
      {"rint 64 nearest 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "unknown rounding"},
      {"rint 64 ne 3FFF8000000000000000 - -> 3FFF:8000000000000000 -", "operand A '3FFF8000"},
      {"rint 64 ne 3fff:8000000000000000 - -> 3FFF:8000000000000000 -", "upper-case hex"},
      {"rint 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> 3FFF:8000000000000000 -",
       "a one-operand case has '-' for B"},
      {"add 64 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "operand B '-'"},
      {"fist 64 ne 3FFF:8000000000000000 - -> 1 -", "result '1' is not 16 upper-case hex digits"},
      {"cmp 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> same -", "unknown comparison"},
      {"rint 64 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 pi",
       "not letters of idzoup in order"},
      {"rint 64 ne 3FFF:8000000000000000 - => 3FFF:8000000000000000 -", "expected '->'"},
      {"rint 64 ne 3FFF:8000000000000000 -> 3FFF:8000000000000000 -", "expected 8 fields"},
      {"fromi32 64 ne 123 - -> 3FFF:8000000000000000 -", "is not 8 upper-case hex digits"},
  };
  for (const auto& c : cases) {
    try {
      ParseCase(c.line);
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const numeric::cases::CaseSyntaxError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.line;
    }
  }
}

}  // namespace
