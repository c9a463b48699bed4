/*
 * RoundToDecimal is checked at a chosen power of ten, by its final bits and by its recorded steps.
 * It divides the value by 10^digit, moves the quotient half a unit away from zero, takes the
 * integral part and multiplies back. Each step rounds to the extended format, so the results
 * depend on this order and can differ from ideal decimal rounding.
 */
#include <gtest/gtest.h>

#include "numeric/Operations.h"
#include "support/EngineFixture.h"
#include "support/TracingEngine.h"
#include "support/Values.h"

namespace {

using numeric::RoundToDecimal;
using testing_support::kFive;
using testing_support::kJustBelowFive;
using testing_support::kNegativeZero;
using testing_support::kZero;
using testing_support::Step;
using testing_support::X;
using x87::Extended80;

using RoundToDecimalTest = testing_support::EngineTest;

// The digit is the exponent of the place kept: -2 keeps hundredths, 0 units, 1 tens. Thus 125 at
// digit 1 goes 12.5, 13, 130.
struct RoundCase {
  Extended80 value;
  std::int8_t digit;
  Extended80 expected;
};

TEST_P(RoundToDecimalTest, GivesTheStatedBits) {
  const RoundCase cases[] = {
      {kJustBelowFive, -19, kJustBelowFive},  // still below 5
      {kJustBelowFive, -10, kFive},
      {kJustBelowFive, -2, kFive},
      {X(0x4000, 0xA000000000000000), 0, X(0x4000, 0xC000000000000000)},  // 2.5 -> 3
      {X(0xC000, 0xA000000000000000), 0, X(0xC000, 0xC000000000000000)},  // -2.5 -> -3
      {kNegativeZero, -2, kZero},  // the non-negative branch, and +0
      {kNegativeZero, 3, kZero},
      {X(0x4005, 0xFA00000000000000), 1, X(0x4006, 0x8200000000000000)},  // 125 -> 130
  };
  // The digit is widened to int because a stream prints an int8_t as a character.
  for (const auto& c : cases)
    EXPECT_EQ(RoundToDecimal(c.value, c.digit, Engine()), c.expected)
        << c.value << " to digit " << int{c.digit};
}

// The tail of each rounding, step by step after the power of ten: the sign
// test, the quotient, the half added, the integral part, the product.
TEST_P(RoundToDecimalTest, RoundsEachIntermediateAsStated) {
  const Extended80 half = X(0x3FFE, 0x8000000000000000);
  struct TraceCase {
    std::int8_t digit;
    Extended80 factor;
    Extended80 quotient;
    Extended80 shifted;
    Extended80 integral;
    Extended80 result;
  };
  // At digit -10 the last place of the quotient is 2^-28, so the half adds 8000000 hex to the
  // significand: BA43B73FFFFFFFFF becomes BA43B74007FFFFFF. Dropping the fraction leaves exactly 5
  // * 10^10, and the product is 5.
  const TraceCase cases[] = {
      // 49999999999999999996: its last place is 4, so the half is lost.
      {-19, X(0x3FBF, 0xEC1E4A7DB69561A5), X(0x4040, 0xAD78EBC5AC61FFFF),
       X(0x4040, 0xAD78EBC5AC61FFFF), X(0x4040, 0xAD78EBC5AC61FFFF), kJustBelowFive},
      {-10, X(0x3FDD, 0xDBE6FECEBDEDD5BF), X(0x4022, 0xBA43B73FFFFFFFFF),
       X(0x4022, 0xBA43B74007FFFFFF), X(0x4022, 0xBA43B74000000000), kFive},
  };
  for (const auto& c : cases) {
    testing_support::TracingEngine tracing(Engine());
    RoundToDecimal(kJustBelowFive, c.digit, tracing);
    const auto& steps = tracing.Steps();
    // Must stop the test here, since stepping back five from the end of a shorter list is
    // undefined.
    ASSERT_GE(steps.size(), 5U);
    const std::vector<Step> tail(steps.end() - 5, steps.end());
    // Empty braces fill the places a step does not use: the result of a comparison and the second
    // operand of rint.
    const std::vector<Step> expected = {
        {"cmp", kJustBelowFive, kZero, {}},      {"div", kJustBelowFive, c.factor, c.quotient},
        {"add", c.quotient, half, c.shifted},    {"rint", c.shifted, {}, c.integral},
        {"mul", c.integral, c.factor, c.result},
    };
    EXPECT_EQ(tail, expected) << "digit " << int{c.digit};
  }
}

TEST_P(RoundToDecimalTest, SubtractsTheHalfBelowZero) {
  testing_support::TracingEngine tracing(Engine());
  // -2.5 - 0.5 = -3, which is already integral. Adding the half would give -2 and round toward
  // zero.
  RoundToDecimal(X(0xC000, 0xA000000000000000), 0, tracing);
  const auto& steps = tracing.Steps();
  ASSERT_GE(steps.size(), 3U);
  // Third from the end, because the integral part and the final product follow it.
  EXPECT_EQ(steps[steps.size() - 3].op, "sub");
}

INSTANTIATE_FOR_ALL_ENGINES(RoundToDecimalTest);

}  // namespace
