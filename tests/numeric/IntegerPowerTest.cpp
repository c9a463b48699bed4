/*
 * IntegerPower is checked both for its result bits and for the exact sequence of engine operations
 * behind them. The sequence matters because each multiplication or division may round, so another
 * order could change the last bits. A tracing engine wrapped around the engine under test records
 * each step with its operands and result.
 */
#include <gtest/gtest.h>

#include <limits>

#include "numeric/Operations.h"
#include "support/EngineFixture.h"
#include "support/TracingEngine.h"
#include "support/Values.h"

namespace {

using numeric::IntegerPower;
using testing_support::kInfinity;
using testing_support::kOne;
using testing_support::kQuietNaN;
using testing_support::kTen;
using testing_support::X;
using x87::Extended80;

using IntegerPowerTest = testing_support::EngineTest;

struct PowerCase {
  Extended80 base;
  std::int32_t exponent;
  Extended80 expected;
};

TEST_P(IntegerPowerTest, GivesTheStatedBits) {
  // 10^27 = 5^27 * 2^27 is exact because 5^27 still fits in 64 significant bits, while 5^28 does
  // not. The last case has an exponent whose magnitude, 2^31, no int32 can hold, so negating it in
  // that type would overflow.
  const PowerCase cases[] = {
      {kTen, -19, X(0x3FBF, 0xEC1E4A7DB69561A5)},  // the extended nearest 10^-19
      {kTen, -10, X(0x3FDD, 0xDBE6FECEBDEDD5BF)},  // the extended nearest 10^-10
      {kTen, 19, X(0x403E, 0x8AC7230489E80000)},
      {kTen, 27, X(0x4058, 0xCECB8F27F4200F3A)},  // the last exact power of ten
      {X(0x4000, 0x8000000000000000), -1, X(0x3FFE, 0x8000000000000000)},
      {X(0xC000, 0x8000000000000000), 3, X(0xC002, 0x8000000000000000)},  // (-2)^3
      {kOne, std::numeric_limits<std::int32_t>::min(), kOne},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IntegerPower(c.base, c.exponent, Engine()), c.expected)
        << c.base << " ^ " << c.exponent;
}

TEST_P(IntegerPowerTest, ExponentZeroIsOneWithoutLookingAtTheBase) {
  for (const Extended80 base :
       {kTen, kQuietNaN, kInfinity, testing_support::kSignallingNaN, testing_support::kZero}) {
    // A fresh tracer for each base, so that an empty list proves this call did no arithmetic; a
    // signalling NaN would otherwise raise invalid.
    testing_support::TracingEngine tracing(Engine());
    EXPECT_EQ(IntegerPower(base, 0, tracing), kOne) << base;
    EXPECT_TRUE(tracing.Steps().empty()) << base;
  }
}

// Square-and-multiply in the stated order, the reciprocal last.
TEST_P(IntegerPowerTest, MultipliesInTheStatedOrder) {
  testing_support::TracingEngine tracing(Engine());
  IntegerPower(kTen, -10, tracing);
  const Extended80 hundred = X(0x4005, 0xC800000000000000);
  const Extended80 e4 = X(0x400C, 0x9C40000000000000);
  const Extended80 e8 = X(0x4019, 0xBEBC200000000000);
  const Extended80 e10 = X(0x4020, 0x9502F90000000000);
  // The exponent's magnitude 10 is read from its lowest bit up: a set bit multiplies the result by
  // the current square, and the base is squared between bits but not after the last. These
  // products are all exact, so only the division rounds. Taking the reciprocal first would square
  // an already rounded 0.1.
  const std::vector<testing_support::Step> expected = {
      {"mul", kTen, kTen, hundred},     // bit 0 of 1010
      {"mul", kOne, hundred, hundred},  // bit 1
      {"mul", hundred, hundred, e4},
      {"mul", e4, e4, e8},        // bit 0
      {"mul", hundred, e8, e10},  // bit 1, the last
      {"div", kOne, e10, X(0x3FDD, 0xDBE6FECEBDEDD5BF)},
  };
  EXPECT_EQ(tracing.Steps(), expected);
}

INSTANTIATE_FOR_ALL_ENGINES(IntegerPowerTest);

}  // namespace
