/*
 * Checks exact decimal arithmetic and its conversions to and from the 80-bit format. Decimal::Of
 * expands an extended value in full, and NearestExtended goes the other way, rounding to nearest
 * with ties to even; a round trip over random values ties the two together. Both return an empty
 * optional where there is no finite answer. The remaining tests cover shortened output, decimal
 * rounding, subtraction and what Parse refuses.
 */
#include <gtest/gtest.h>

#include <random>

#include "explain/decimal/Decimal.h"
#include "support/Values.h"

namespace {

using explain::decimal::Decimal;
using explain::decimal::NearestExtended;
using x87::Extended80;

// Dereferences without a check, so the text must be a valid number; tests of malformed text call
// Parse themselves.
Decimal D(const char* text) { return *Decimal::Parse(text); }
Extended80 X(std::uint16_t field, std::uint64_t significand) {
  return Extended80::FromBits(field, significand);
}

TEST(Decimal, ExtendedValuesHaveFiniteExactExpansions) {
  const struct {
    Extended80 x;
    const char* exact;
  } cases[] = {
      {X(0x4001, 0x9FFFFFFFFFFFFFFF),
       "4.9999999999999999995663191310057982263970188796520233154296875"},
      {Extended80::FromDoubleBits(0x3F847AE147AE147B),
       "0.01000000000000000020816681711721685132943093776702880859375"},
      {X(0xC000, 0xA000000000000000), "-2.5"},
      {X(0x403E, 0xFFFFFFFFFFFFFFFF), "18446744073709551615"},
      {X(0x4040, 0xAD78EBC5AC61FFFF), "49999999999999999996"},
      {X(0x8000, 0), "-0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decimal::Of(c.x)->ToString(), c.exact) << c.x;
  EXPECT_FALSE(Decimal::Of(X(0x7FFF, 0x8000000000000000)).has_value());  // infinity
  // Digits past the limit are cut, not rounded, and the dots mark the cut: rounding to ten digits
  // would give 5.
  EXPECT_EQ(Decimal::Of(X(0x4001, 0x9FFFFFFFFFFFFFFF))->ToString(10), "4.999999999...");
  // The places cut before the decimal point are filled with zeros, so the size still shows.
  EXPECT_EQ(Decimal::Of(X(0x4040, 0xAD78EBC5AC61FFFF))->ToString(5), "49999000000000000000...");
  EXPECT_EQ(Decimal::Of(X(0xC000, 0xA000000000000000))->ToString(5), "-2.5");
  // Very small and very large values take an exponent once they are cut. With a limit of 0, as in
  // the last check, nothing is cut.
  EXPECT_EQ(Decimal::Of(X(0x0000, 1))->ToString(5), "3.6451...e-4951");
  EXPECT_EQ(Decimal::Of(X(0x408B, 0x8000000000000000))->ToString(3), "1.39...e42");  // 2^140
  EXPECT_EQ(Decimal::Of(X(0x408B, 0x8000000000000000))->ToString(0),
            "1393796574908163946345982392040522594123776");
}

TEST(Decimal, DecimalsGoToTheNearestExtendedTiesToEven) {
  const struct {
    const char* text;
    Extended80 nearest;
  } cases[] = {
      {"0.01", X(0x3FF8, 0xA3D70A3D70A3D70A)},                   // below 0.01
      {"4.9999999999999999999", X(0x4001, 0xA000000000000000)},  // rounds to 5
      {"4.9999999999999999995663191310057982263970188796520233154296875",
       X(0x4001, 0x9FFFFFFFFFFFFFFF)},
      {"-2.5", X(0xC000, 0xA000000000000000)},
      {"1e20", X(0x4041, 0xAD78EBC5AC620000)},
      {"18446744073709551617", X(0x403F, 0x8000000000000000)},    // 2^64 + 1: a tie, to even
      {"18446744073709551619", X(0x403F, 0x8000000000000002)},    // 2^64 + 3: a tie, to even
      {"18446744073709551618.5", X(0x403F, 0x8000000000000001)},  // nearer 2^64 + 2
      {"1.18973149535723176502e4932", X(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
      {"3.6451995318824746025e-4951", X(0x0000, 0x0000000000000001)},  // the smallest denormal
      {"3.3621031431120935063e-4932", X(0x0001, 0x8000000000000000)},  // the smallest normal
      {"1e-5000", X(0x0000, 0)},
      {"-0", X(0x8000, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestExtended(D(c.text)), c.nearest) << c.text;
  // Just past the largest finite value, about 1.18973e4932, so there is no nearest one to return.
  EXPECT_FALSE(NearestExtended(D("1.2e4932")).has_value());
}

// Every finite value's exact decimal reads back as the same value.
TEST(Decimal, ExactExpansionsReadBackExactly) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100; ++i) {
    const auto field = static_cast<std::uint16_t>(random() % 0xFFFF);
    // About one draw in four is shifted right by up to 63 bits, so that short significands turn up
    // too.
    std::uint64_t significand = random() >> (random() % 4 == 0 ? random() % 64 : 0);
    // A nonzero exponent needs the integer bit set, or the encoding is not a valid number.
    if ((field & 0x7FFF) != 0) significand |= Extended80::kIntegerBit;
    const Extended80 x = X(field, significand);
    // With exponent 0 and the integer bit set, the value equals the one with exponent 1. The
    // decimal cannot tell which encoding it came from, so the bits might not match.
    if ((field & 0x7FFF) == 0 && (significand & Extended80::kIntegerBit) != 0) continue;
    EXPECT_EQ(NearestExtended(*Decimal::Of(x)), x) << x;
  }
}

TEST(Decimal, RoundsHalvesAwayFromZeroAndSubtractsExactly) {
  // The argument is the power of ten of the last place kept: -2 keeps hundredths, and 2 keeps
  // hundreds, so 1250 becomes 1300. 1.005 is an exact half here, as it would not be in binary.
  EXPECT_EQ(D("1.005").RoundedTo(-2).ToString(), "1.01");
  EXPECT_EQ(D("-2.5").RoundedTo(0).ToString(), "-3");
  EXPECT_EQ(D("2.4999").RoundedTo(0).ToString(), "2");
  // A negative value that rounds to zero loses its sign.
  EXPECT_EQ(D("-0.004").RoundedTo(-2).ToString(), "0");
  EXPECT_EQ(D("1250").RoundedTo(2).ToString(), "1300");
  // The number subtracted is the double nearest 1.005 written out in full, so the difference shows
  // that no digit is lost.
  EXPECT_EQ(D("1.01").Minus(D("1.00499999999999989341858963598497211933135986328125")).ToString(),
            "0.00500000000000010658141036401502788066864013671875");
  EXPECT_EQ(D("-1").Minus(D("2.5")).ToString(), "-3.5");
  EXPECT_TRUE(D("1.50") == D("1.5"));
  EXPECT_FALSE(Decimal::Parse("1.2.3").has_value());
  EXPECT_FALSE(Decimal::Parse("e5").has_value());
  EXPECT_FALSE(Decimal::Parse("12abc").has_value());
}

// An exponent takes one sign at most; values far past the range are settled
// by their size alone, with no big-integer work.
TEST(Decimal, ExponentsTakeOneSignAndFarValuesSettleAtOnce) {
  for (const char* text : {"1e+-5", "1e-+5", "1e--5", "1e", "1e+", "1e 5"})
    EXPECT_FALSE(Decimal::Parse(text).has_value()) << text;
  EXPECT_EQ(D("1e+5").ToString(), "100000");
  EXPECT_EQ(D("1e-2").ToString(), "0.01");
  EXPECT_FALSE(NearestExtended(D("1e100000")).has_value());
  // Close to the limit the size alone does not settle it: 1.19e4932 is just too large, while
  // 1.18e4932 still fits.
  EXPECT_FALSE(NearestExtended(D("1.19e4932")).has_value());
  EXPECT_EQ(NearestExtended(D("1.18e4932"))->ToString(), "7FFE:FDE7F18A68067525");
  // Far too small a value becomes zero but keeps its sign.
  EXPECT_EQ(NearestExtended(D("-1e-100000"))->ToString(), "8000:0000000000000000");
  // The smallest denormal is about 3.645e-4951, and this lies much nearer to it than to twice
  // that.
  EXPECT_EQ(NearestExtended(D("3.7e-4951"))->ToString(), "0000:0000000000000001");
}

}  // namespace
