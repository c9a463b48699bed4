/*
 * Numeric operations are driven into x87 exception conditions to see which become C++ exceptions
 * and which stay silent. Invalid, zero divide and overflow must throw the matching type with a
 * message naming the operation and the failing step. Denormal, underflow and precision must yield
 * the masked result instead. The control word decides between the two, so the last test loads a
 * word that masks everything and expects values where the first test expects exceptions. After
 * success and failure alike, the engine must hold the word it had before the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "numeric/ArithmeticContext.h"
#include "numeric/NumericFailure.h"
#include "numeric/Operations.h"
#include "support/EngineFixture.h"
#include "support/Values.h"

namespace {

using x87::Extended80;
using x87::X87Engine;
using x87::X87Flag;
using namespace testing_support;

using Call = std::function<void(const X87Engine&)>;

// The message is matched as a prefix, so a case may stop early, as 10^5000 does before the
// operands of the product that overflows.
struct FailureCase {
  const char* what;
  Call call;
  X87Flag condition;
  const char* message;
};

// Checks the exception's own type, not only the base's condition field.
bool HasType(const numeric::NumericFailure& failure, X87Flag condition) {
  // Only three conditions have an exception type here. A case naming another one gets false and so
  // fails its test.
  switch (condition) {
    case X87Flag::Invalid:
      return dynamic_cast<const numeric::InvalidOperation*>(&failure) != nullptr;
    case X87Flag::ZeroDivide:
      return dynamic_cast<const numeric::DivisionByZero*>(&failure) != nullptr;
    case X87Flag::Overflow:
      return dynamic_cast<const numeric::NumericOverflow*>(&failure) != nullptr;
    default:
      return false;
  }
}

using FailureTest = EngineTest;

TEST_P(FailureTest, UnmaskedConditionsFailAtTheirOperationAndRestoreTheWord) {
  // The messages also fix which step fails first. A signalling NaN squared fails in the squaring,
  // because bit 0 of the exponent 2 is clear and the base is not yet multiplied into the result.
  // For 0^-1 the power 0^1 is formed first without complaint, and only the reciprocal 1/0 fails.
  // RoundToDecimal compares with zero before it divides, so even a quiet NaN is caught there.
  const FailureCase cases[] = {
      {"NaN to int64", [](auto& e) { numeric::TruncateToInt64(kQuietNaN, e); }, X87Flag::Invalid,
       "TruncateToInt64: invalid operation in convert 7FFF:C000000000000000 to int64"},
      {"2^63 to int64", [](auto& e) { numeric::TruncateToInt64(X(0x403E, 0x8000000000000000), e); },
       X87Flag::Invalid,
       "TruncateToInt64: invalid operation in convert 403E:8000000000000000 to int64"},
      {"infinity to int64", [](auto& e) { numeric::TruncateToInt64(kInfinity, e); },
       X87Flag::Invalid, "TruncateToInt64: invalid operation in convert 7FFF:8000000000000000"},
      {"integral part of a signalling NaN",
       [](auto& e) { numeric::IntegralPart(kSignallingNaN, e); }, X87Flag::Invalid,
       "IntegralPart: invalid operation in round 7FFF:A000000000000000 to integral"},
      {"sign test of a quiet NaN", [](auto& e) { numeric::RoundToDecimal(kQuietNaN, -2, e); },
       X87Flag::Invalid,
       "RoundToDecimal: invalid operation in compare 7FFF:C000000000000000 with "
       "0000:0000000000000000"},
      {"signalling NaN in a product", [](auto& e) { numeric::IntegerPower(kSignallingNaN, 2, e); },
       X87Flag::Invalid,
       "IntegerPower: invalid operation in multiply 7FFF:A000000000000000 by "
       "7FFF:A000000000000000"},
      {"reciprocal of zero", [](auto& e) { numeric::IntegerPower(kZero, -1, e); },
       X87Flag::ZeroDivide,
       "IntegerPower: division by zero in divide 3FFF:8000000000000000 by 0000:0000000000000000"},
      {"10^5000", [](auto& e) { numeric::IntegerPower(kTen, 5000, e); }, X87Flag::Overflow,
       "IntegerPower: overflow in multiply"},
      {"largest finite / 0.1", [](auto& e) { numeric::RoundToDecimal(kLargestFinite, -1, e); },
       X87Flag::Overflow,
       "RoundToDecimal: overflow in divide 7FFE:FFFFFFFFFFFFFFFF by 3FFB:CCCCCCCCCCCCCCCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const x87::ControlWord before = Engine().CurrentControlWord();
    try {
      c.call(Engine());
      ADD_FAILURE() << "did not fail";
    } catch (const numeric::NumericFailure& failure) {
      EXPECT_EQ(failure.Condition(), c.condition);
      EXPECT_TRUE(HasType(failure, c.condition));
      EXPECT_THAT(failure.what(), testing::StartsWith(c.message));
    }
    // Checked after the catch, so it covers a call that threw and one that wrongly returned.
    EXPECT_EQ(Engine().CurrentControlWord().Bits(), before.Bits());
  }
}

TEST_P(FailureTest, MaskedConditionsStaySilent) {
  // 0.1^5000 = 10^-5000 lies below the smallest extended denormal, about 3.6 * 10^-4951, so it
  // ends as zero. A quiet NaN passes through multiplication without raising invalid, unlike in the
  // comparison above.
  const struct {
    const char* what;
    std::function<Extended80(const X87Engine&)> call;
    Extended80 expected;
  } cases[] = {
      {"denormal operand", [](auto& e) { return numeric::IntegralPart(kSmallestDenormal, e); },
       kZero},
      {"underflow to zero",
       [](auto& e) { return numeric::IntegerPower(X(0x3FFB, 0xCCCCCCCCCCCCCCCD), 5000, e); },
       kZero},
      {"inexact 1/10", [](auto& e) { return numeric::IntegerPower(kTen, -1, e); },
       X(0x3FFB, 0xCCCCCCCCCCCCCCCD)},
      {"quiet NaN through a product",
       [](auto& e) { return numeric::IntegerPower(kQuietNaN, 3, e); }, kQuietNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(Engine()), c.expected);
    EXPECT_EQ(Engine().CurrentControlWord(), numeric::ArithmeticContext);
  }
}

// Under a word that masks everything, nothing fails: the masked result comes back.
TEST_P(FailureTest, AllMaskedGivesTheMaskedResults) {
  // The low six bits of 037F are the exception masks, all set. The rest selects 64-bit precision
  // and rounding to nearest.
  Engine().LoadControlWord(x87::ControlWord(0x037F));
  // The masked answer to an invalid integer store is the x87 integer indefinite, which for 64 bits
  // has the same pattern as the smallest int64.
  EXPECT_EQ(numeric::TruncateToInt64(kQuietNaN, Engine()),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(numeric::IntegerPower(kZero, -1, Engine()), kInfinity);
}

INSTANTIATE_FOR_ALL_ENGINES(FailureTest);

}  // namespace
