// A series of operations on each engine: the flags each result reports,
// and the standing control word the series gives back on every way out.
#include <gtest/gtest.h>

#include "numeric/ArithmeticContext.h"
#include "numeric/PlatformEngine.h"
#include "x87/Engines.h"
#if defined(X87_HARDWARE_ENGINE)
#include "x87/HardwareX87Engine.h"
#endif
#include "numeric/NumericFailure.h"
#include "numeric/Operations.h"
#include "support/EngineFixture.h"
#include "x87/X87Series.h"

namespace {

using x87::ControlWord;
using x87::Extended80;
using x87::SeriesFlags;
using x87::X87Flag;
using x87::X87Flags;
using x87::X87Series;
using namespace testing_support;

constexpr Extended80 kOne = Extended80::FromInt32(1);
constexpr Extended80 kThree = Extended80::FromInt32(3);
constexpr ControlWord kWord = numeric::ArithmeticContext;

class Series : public EngineTest {};

TEST_P(Series, EachOperationReportsItsOwnFlags) {
  {
    const X87Series series(Engine(), SeriesFlags::PerOperation);
    EXPECT_EQ(Engine().Divide(kOne, kThree, kWord).flags, X87Flag::Precision);
    EXPECT_EQ(Engine().Add(kOne, kOne, kWord).flags, X87Flags());
    EXPECT_EQ(series.Flags(), X87Flags());
  }
  // Alone again, an operation reports its own.
  EXPECT_EQ(Engine().Add(kOne, kOne, kWord).flags, X87Flags());
  EXPECT_EQ(Engine().Divide(kOne, kThree, kWord).flags, X87Flag::Precision);
}

// C1 where flags are reported, alone and per operation: 1/3 is rounded up
// (...AAAB), 1/7 down (...9249); the store after an operation would set C1
// anew, so an engine that read it late would see neither. Accumulated, none.
TEST_P(Series, ReportsC1WhereItReportsFlags) {
  constexpr Extended80 kSeven = Extended80::FromInt32(7);
  const auto check = [&](const char* where) {
    EXPECT_TRUE(Engine().Divide(kOne, kThree, kWord).roundedUp) << where;
    EXPECT_FALSE(Engine().Divide(kOne, kSeven, kWord).roundedUp) << where;
    EXPECT_TRUE(Engine().SquareRoot(kThree, kWord).roundedUp) << where;  // ...539D.57 up
    EXPECT_TRUE(Engine().StoreFloat(Engine().Divide(kOne, kThree, kWord).value(), kWord).roundedUp)
        << where;  // 0.333333343 up
    EXPECT_FALSE(Engine().StoreInt32(Engine().Divide(kOne, kThree, kWord).value(), kWord).roundedUp)
        << where;  // 0, down
  };
  check("alone");
  {
    const X87Series series(Engine(), SeriesFlags::PerOperation);
    check("per operation");
  }
  const X87Series series(Engine(), SeriesFlags::Accumulated);
  EXPECT_FALSE(Engine().Divide(kOne, kThree, kWord).roundedUp);
  EXPECT_FALSE(
      Engine().StoreFloat(Extended80::FromBits(0x3FFD, 0xAAAAAAAAAAAAAAAB), kWord).roundedUp);
}

// Accumulated, the operations report none; the series keeps them all, an
// exact operation after an inexact one clearing nothing, and a new series
// starts with none.
TEST_P(Series, AccumulatedFlagsAreTheSeriesOwn) {
  for (int round = 0; round < 2; ++round) {
    const X87Series series(Engine(), SeriesFlags::Accumulated);
    EXPECT_EQ(series.Flags(), X87Flags());
    const auto quotient = Engine().Divide(kOne, kThree, kWord);
    EXPECT_EQ(quotient.flags, X87Flags());
    EXPECT_EQ(quotient.value(), Extended80::FromBits(0x3FFD, 0xAAAAAAAAAAAAAAAB));
    EXPECT_EQ(Engine().Add(kOne, kOne, kWord).value(), Extended80::FromInt32(2));
    EXPECT_EQ(series.Flags(), X87Flag::Precision);
    EXPECT_EQ(Engine().Compare(kOne, kThree, kWord).outcome, x87::Comparison::Less);
    EXPECT_EQ(
        Engine()
            .Multiply(Extended80{}, Extended80::FromBits(0x7FFF, Extended80::kIntegerBit), kWord)
            .flags,
        X87Flags());
    EXPECT_EQ(series.Flags(), X87Flag::Precision | X87Flag::Invalid);
  }
}

TEST_P(Series, TheOutermostSeriesDecidesAndRestoresOnce) {
  {
    const X87Series outer(Engine(), SeriesFlags::Accumulated);
    Engine().Divide(kOne, kThree, kWord);
    {
      const X87Series inner(Engine(), SeriesFlags::PerOperation);
      EXPECT_EQ(Engine().Add(kOne, kOne, kWord).flags, X87Flags());
      EXPECT_EQ(inner.Flags(), X87Flag::Precision);
    }
    EXPECT_EQ(outer.Flags(), X87Flag::Precision);
    // Inside, the standing word is still the one the series gives back.
    EXPECT_EQ(Engine().CurrentControlWord(), kWord);
  }
  EXPECT_EQ(Engine().CurrentControlWord(), kWord);
}

TEST_P(Series, AWordLoadedInsideIsTheOneRestored) {
  const ControlWord other = kWord.TruncationMode();
  {
    const X87Series series(Engine(), SeriesFlags::PerOperation);
    Engine().Add(kOne, kOne, x87::ControlWord(ControlWord::kPowerOn));
    Engine().LoadControlWord(other);
    EXPECT_EQ(Engine().CurrentControlWord(), other);
  }
  EXPECT_EQ(Engine().CurrentControlWord(), other);
}

// The standing word unmasks invalid. A series left by an exception with
// invalid raised inside it, and not cleared by the operation (the flags
// accumulate): the word comes back and no flag is left pending, so the
// extended arithmetic after it does not trap.
TEST_P(Series, LeftByAnExceptionItLeavesTheStandingWordAndNoPendingFlag) {
  const Extended80 zero{}, infinity = Extended80::FromBits(0x7FFF, Extended80::kIntegerBit);
  EXPECT_THROW(
      {
        const X87Series series(Engine(), SeriesFlags::Accumulated);
        Engine().Multiply(zero, infinity, kWord);
        if (series.Flags().Has(X87Flag::Invalid))
          throw numeric::InvalidOperation("leaving the series");
      },
      numeric::InvalidOperation);
  EXPECT_EQ(Engine().CurrentControlWord(), kWord);
  volatile long double x = 1.5L;
  x = x * 3.0L;
  EXPECT_EQ(x, 4.5L);
}

// The same for one of the five operations, which runs its steps in a series.
TEST_P(Series, AFailingOperationGivesTheStandingWordBack) {
  const Extended80 nan = Extended80::FromBits(0x7FFF, 0xC000000000000000);
  EXPECT_THROW(numeric::TruncateToInt64(nan, Engine()), numeric::InvalidOperation);
  EXPECT_EQ(Engine().CurrentControlWord(), kWord);
}

INSTANTIATE_FOR_ALL_ENGINES(Series);

}  // namespace

#if defined(X87_HARDWARE_ENGINE)
// The x87 state is the thread's: every list of engines hands out the one
// hardware engine, and even two engine objects keep one state between them,
// so a word loaded through one is no working word the other skips loading.
TEST(HardwareUnit, IsOneStateForTheThreadWhateverTheEngineObject) {
  EXPECT_EQ(&numeric::PlatformEngine(), x87::EngineNamed("hardware"));
  const x87::HardwareX87Engine first;
  x87::HardwareX87Engine second;
  const ControlWord standing = second.CurrentControlWord();
  const ControlWord nearest(0x037F);
  {
    const X87Series series(first, SeriesFlags::Accumulated);
    EXPECT_EQ(first.Divide(kOne, kThree, nearest).value().ToString(), "3FFD:AAAAAAAAAAAAAAAB");
    second.LoadControlWord(ControlWord(0x0F7F));  // toward zero, through the other object
    EXPECT_EQ(first.Divide(kOne, kThree, nearest).value().ToString(), "3FFD:AAAAAAAAAAAAAAAB");
    EXPECT_EQ(first.CurrentControlWord().Bits(), 0x0F7F);
  }
  EXPECT_EQ(second.CurrentControlWord().Bits() & 0x0F3F, 0x0F3F);
  second.LoadControlWord(standing);
}
#endif
