/*
 * Holds ParseCase, which reads a one-line conformance case, and Format, which writes it back, to
 * each other and to fixed error texts. A good line comes back as a Case, a blank or comment line
 * as an empty optional, and a malformed one as a thrown CaseSyntaxError whose text names the
 * fault. The round trips format a case with its own expected outcome, so a notation that either
 * side drops or alters shows up as a changed string. The last test goes on to Expects, which
 * judges an outcome's bits and counts C1 only where the case asks for it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "conformance/Case.h"

namespace {

using conformance::ParseCase;

TEST(CaseTable, ReadsACaseAndWritesItBackTheSame) {
  const char* line =
      "mul 53 dn 4001:9FFFFFFFFFFFFFFF 3FFF:8000000000000000 -> 4001:A000000000000000 dp";
  // The parser has to drop the trailing # text, since the write-back below is compared with the
  // line without it.
  const auto c = ParseCase(std::string(line) + "  # a reason");
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->op, conformance::Op::Mul);
  EXPECT_EQ(c->Word().Precision(), x87::PrecisionControl::Double53);
  EXPECT_EQ(c->Word().Rounding(), x87::RoundingControl::Down);
  EXPECT_EQ(c->Word().Masked(), x87::X87Flags::FromBits(0x3F));
  EXPECT_EQ(c->expected.flags, x87::X87Flag::Denormal | x87::X87Flag::Precision);
  EXPECT_EQ(conformance::Format(*c, c->expected), line);
  EXPECT_FALSE(ParseCase("# a comment").has_value());
  EXPECT_FALSE(ParseCase("   ").has_value());
}

// Each notation a result can take, read and written back unchanged.
TEST(CaseTable, EveryResultNotationReadsAndWritesBack) {
  // The values are real results, so a new row needs its arithmetic worked out. In the fist16 row
  // 400D:FFFF000000000000 is 32767.5, which rounds to the even 32768, too big for 16 bits, hence
  // 8000 with i. In the prem1 row 7 / 2 = 3.5 rounds to the even 4, leaving 7 - 8 = -1 and q=4.
  // The fromi64 row keeps all 63 bits of its integer although its precision is 24.
  const char* lines[] = {
      "tof32 64 up 3FFF:8000008000000000 - -> 3F800001 p^",
      "add 64 ne 7FFE:FFFFFFFFFFFFFFFF 7FFE:FFFFFFFFFFFFFFFF -> 7FFF:8000000000000000 op^",
      "fist16 64 ne 400D:FFFF000000000000 - -> 8000 i",
      "fromi16 64 ne 8000 - -> C00E:8000000000000000 -",
      "fromi64 24 ne 7FFFFFFFFFFFFFFF - -> 403D:FFFFFFFFFFFFFFFE -",
      "ucom 64 ne 7FFF:C000000000000001 3FFF:8000000000000000 -> un -",
      "prem1 64 ne 4001:E000000000000000 4000:8000000000000000 -> BFFF:8000000000000000 q=4 c2=0 -",
      "xtract 64 ne 0000:0000000000000000 - -> FFFF:8000000000000000 0000:0000000000000000 z",
      "xam 64 ne 8000:0000000000000000 - -> -zero -",
  };
  for (const char* line : lines) {
    const auto c = ParseCase(line);
    ASSERT_TRUE(c.has_value()) << line;
    EXPECT_EQ(conformance::Format(*c, c->expected), line);
  }
}

TEST(CaseTable, MalformedLinesSayWhatIsWrong) {
  const struct {
    const char* line;
    // Only a fragment of the text, so the wording around it can change freely, but it must still
    // tell which check refused the line.
    const char* message;
  } cases[] = {
      {"mull 64 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "unknown operation 'mull'"},
      {"rint 80 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "unknown precision '80'"},
      {"rint 64 nearest 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "unknown rounding"},
      {"rint 64 ne 3FFF8000000000000000 - -> 3FFF:8000000000000000 -", "operand A '3FFF8000"},
      {"rint 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> 3FFF:8000000000000000 -",
       "a one-operand case has '-' for B"},
      {"add 64 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 -", "operand B '-'"},
      {"fist 64 ne 3FFF:8000000000000000 - -> 1 -", "result '1' is not 16 hex digits"},
      {"cmp 64 ne 3FFF:8000000000000000 3FFF:8000000000000000 -> same -", "unknown comparison"},
      {"rint 64 ne 3FFF:8000000000000000 - -> 3FFF:8000000000000000 pi",
       "not letters of idzoup in order"},
      {"rint 64 ne 3FFF:8000000000000000 - => 3FFF:8000000000000000 -", "expected '->'"},
      {"rint 64 ne 3FFF:C000000000000000 - -> 4000:8000000000000000 ^p", "then ^ for C1"},
      {"rint 64 ne 3FFF:C000000000000000 - -> 4000:8000000000000000 p^^", "then ^ for C1"},
      {"rint 64 ne 3FFF:8000000000000000 -> 3FFF:8000000000000000 -", "expected 8 fields"},
      {"fromi32 64 ne 123 - -> 3FFF:8000000000000000 -", "is not 8 hex digits"},
      {"fromi16 64 ne 00008000 - -> C00E:8000000000000000 -", "is not 4 hex digits"},
      {"tof64 64 ne 3FFF:8000000000000000 - -> 3F800000 -", "is not 16 hex digits"},
      {"prem 64 ne 4001:A000000000000000 4000:C000000000000000 -> 4000:8000000000000000 -",
       "expected 10 fields for prem, found 8"},
      {"prem 64 ne 4001:A000000000000000 4000:C000000000000000 -> 4000:8000000000000000 q=8 c2=0 -",
       "quotient 'q=8' is not q=0 to q=7"},
      {"prem 64 ne 4001:A000000000000000 4000:C000000000000000 -> 4000:8000000000000000 q=1 c=0 -",
       "incomplete bit 'c=0'"},
      {"xtract 64 ne 4002:A000000000000000 - -> 4000:C000000000000000 -", "expected 9 fields"},
      {"xam 64 ne 3FFF:8000000000000000 - -> normal -", "does not start with its sign"},
      {"xam 64 ne 3FFF:8000000000000000 - -> +subnormal -", "unknown class 'subnormal'"},
  };
  for (const auto& c : cases) {
    try {
      ParseCase(c.line);
      // Reached only when ParseCase returns. An exception of another type is not caught here: it
      // fails the test and leaves the remaining rows untried.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const conformance::CaseSyntaxError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.line;
    }
  }
}

// A field that cannot be read is echoed whole and on one line: a control
// byte escaped (a NUL cut the message short once), a long field cut to its
// start with its length, a byte-order mark past the first line named.
TEST(CaseTable, AnUnreadableFieldIsEchoedEscapedAndCut) {
  // The well-formed remainder of a case, appended to each row so that the fault lies in the part
  // before it.
  const std::string b = " 3FFF:8000000000000000 -> 4001:9FFFFFFFFFFFFFFF -";
  const struct {
    // A std::string, not a char pointer: the first row holds a NUL, kept by giving its length of
    // 21, and a C string would end there.
    std::string line;
    // The cut counts the field's own characters, before escaping: 32 are shown. For the long
    // operand that is "4001:" and 27 nines out of 100005; for the operation it is "mull", one
    // backslash and 27 l's out of 65, with the backslash then written double.
    std::string message;
  } cases[] = {
      {std::string("mul 64 ne 4001:9FF\0FF", 21) + b,
       "operand A '4001:9FF\\0FF' is not SSSS:MMMMMMMMMMMMMMMM"},
      {"mul 64 ne 4001:9F\x1B[2J" + b, "operand A '4001:9F\\x1B[2J' is not"},
      {"mul 64 ne 4001:" + std::string(100000, '9') + b,
       "operand A '4001:" + std::string(27, '9') + "...' (100005 characters) is not"},
      {"mull\\" + std::string(60, 'l') + " 64 ne 4001:9FFFFFFFFFFFFFFF" + b,
       "unknown operation 'mull\\\\" + std::string(27, 'l') + "...' (65 characters)"},
      {"\xEF\xBB\xBFmul 64 ne 4001:9FFFFFFFFFFFFFFF" + b, "a byte-order mark"},
  };
  for (const auto& c : cases) {
    try {
      ParseCase(c.line);
      ADD_FAILURE() << "accepted: " << c.line.substr(0, 80);
    } catch (const conformance::CaseSyntaxError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.line.substr(0, 80);
      // Bounds the whole message, so a field of 100005 characters cannot flood a log even if the
      // fragment above matches.
      EXPECT_LT(std::string(error.what()).size(), 200U);
    }
  }
}

// Hex in either case reads as the same bits; cases are written upper-case.
TEST(CaseTable, LowerCaseHexReadsAsUpperCase) {
  const auto lower = ParseCase(
      "mul 64 ne 4001:9fffffffffffffff 3fff:8000000000000000 -> "
      "4001:9fffffffffffffff -");
  const auto upper = ParseCase(
      "mul 64 ne 4001:9FFFFFFFFFFFFFFF 3FFF:8000000000000000 -> "
      "4001:9FFFFFFFFFFFFFFF -");
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(lower->a, upper->a);
  EXPECT_EQ(lower->b, upper->b);
  EXPECT_EQ(lower->expected, upper->expected);
  // An integer source lands in raw, not in a, and is read at its full width of 8 digits: 0000ffff
  // is 65535.
  EXPECT_EQ(ParseCase("fromi32 64 ne 0000ffff - -> 400E:FFFF000000000000 -")->raw, 0xFFFFU);
}

// C1 is checked where a line marks it, and on every line of a table that
// promises the mark; an older table, which never shows it, is not judged
// on it.
TEST(CaseTable, CIsCheckedWhereTheTableShowsIt) {
  // The operand is 1 + 2^-24, halfway between two floats, so rounding up gives 3F800001 and sets
  // C1. The two lines differ only in the ^ mark.
  const auto marked = ParseCase("tof32 64 up 3FFF:8000008000000000 - -> 3F800001 p^");
  const auto unmarked = ParseCase("tof32 64 up 3FFF:8000008000000000 - -> 3F800001 p");
  ASSERT_TRUE(marked && unmarked);
  conformance::OutcomeBits roundedUp = marked->expectedBits;
  conformance::OutcomeBits notRoundedUp = roundedUp;
  notRoundedUp.flags.c1 = false;
  EXPECT_TRUE(marked->Expects(roundedUp));
  EXPECT_FALSE(marked->Expects(notRoundedUp));
  EXPECT_TRUE(unmarked->Expects(roundedUp));  // shown nowhere, so not judged
  // Setting checksC1 by hand stands in for a table that promises the mark; ParseCase sees one line
  // and cannot know of the promise.
  conformance::Case promised = *unmarked;
  promised.checksC1 = true;
  // Once C1 is judged, a missing ^ means C1 must be clear, so the outcome accepted above is now
  // refused.
  EXPECT_FALSE(promised.Expects(roundedUp));
  EXPECT_TRUE(promised.Expects(notRoundedUp));
}

}  // namespace
