/*
 * Truncation toward zero is checked in its two forms, to an int64 and to an integral extended
 * value, on each engine. Both need the engine to chop whatever rounding the standing control word
 * asks for, so the tests also check that this word is back afterwards. The plain decimal
 * formatting of int32 values is tested alongside.
 */
#include <gtest/gtest.h>

#include <limits>

#include "numeric/ArithmeticContext.h"
#include "numeric/Operations.h"
#include "support/EngineFixture.h"
#include "support/Values.h"

namespace {

using numeric::IntegralPart;
using numeric::TruncateToInt64;
using testing_support::kInfinity;
using testing_support::kJustBelowFive;
using testing_support::X;
using x87::Extended80;

using TruncationTest = testing_support::EngineTest;

TEST_P(TruncationTest, TruncateToInt64DiscardsTheFractionTowardZero) {
  // The int64 range is tried at both ends. 403D:FFFFFFFFFFFFFFFE has a last place of 1/2, so it is
  // (2^64 - 2) / 2 = 2^63 - 1, the largest int64. -2^63 still fits, though +2^63 would be invalid.
  const struct {
    Extended80 x;
    std::int64_t expected;
  } cases[] = {
      {kJustBelowFive, 4},
      {X(0xC000, 0xA000000000000000), -2},  // -2.5
      {X(0x4000, 0xE000000000000000), 3},   // 3.5: not to nearest even
      {X(0x4001, 0xA0000000000000F0), 5},   // 5 + 15 * 2^-57
      {X(0x8000, 0), 0},
      {testing_support::kSmallestDenormal, 0},
      {X(0x403D, 0xFFFFFFFFFFFFFFFE), std::numeric_limits<std::int64_t>::max()},
      {X(0xC03E, 0x8000000000000000), std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncateToInt64(c.x, Engine()), c.expected) << c.x;
    EXPECT_EQ(Engine().CurrentControlWord(), numeric::ArithmeticContext) << c.x;
  }
}

TEST_P(TruncationTest, IntegralPartKeepsSignAndHugeValues) {
  // From 2^63 up, the last place is worth at least 1, so there is no fraction to drop and the
  // value must come back unchanged. Going through an int64 would fail for these and for infinity,
  // and would lose the sign of -0.
  const struct {
    Extended80 x;
    Extended80 expected;
  } cases[] = {
      {kJustBelowFive, X(0x4001, 0x8000000000000000)},
      {X(0xC000, 0xA000000000000000), X(0xC000, 0x8000000000000000)},  // -2.5 -> -2
      {X(0xBFFE, 0x8000000000000000), X(0x8000, 0)},                   // -0.5 -> -0
      {X(0x403E, 0x8000000000000001), X(0x403E, 0x8000000000000001)},  // 2^63 and more
      {X(0x4050, 0x8000000000000000), X(0x4050, 0x8000000000000000)},
      {kInfinity, kInfinity},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntegralPart(c.x, Engine()), c.expected) << c.x;
    EXPECT_EQ(Engine().CurrentControlWord(), numeric::ArithmeticContext) << c.x;
  }
}

// Truncation holds whatever rounding and precision the standing word has.
TEST_P(TruncationTest, IgnoresTheStandingRoundingAndPrecision) {
  // This word still leaves invalid, zero divide and overflow unmasked. Rounding up as it asks
  // would turn the value just below 5 into 5 instead of 4.
  Engine().LoadControlWord(x87::ControlWord(0x1832));  // round up, single precision
  EXPECT_EQ(TruncateToInt64(kJustBelowFive, Engine()), 4);
  EXPECT_EQ(IntegralPart(kJustBelowFive, Engine()), X(0x4001, 0x8000000000000000));
  EXPECT_EQ(Engine().CurrentControlWord(), x87::ControlWord(0x1832));
}

TEST(FormatInteger, PlainDecimalDigits) {
  // The smallest int32 has no positive counterpart in its type, so its digits cannot be had by
  // negating it as an int32.
  const struct {
    std::int32_t n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {5, "5"},
      {-7, "-7"},
      {2147483647, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(numeric::FormatInteger(c.n), c.text);
}

INSTANTIATE_FOR_ALL_ENGINES(TruncationTest);

}  // namespace
