// The portable wide multiply and divide against the compiler's own 128-bit
// arithmetic, where it has it.
#include <gtest/gtest.h>

#include <random>

#include "model/Uint128.h"

namespace {

using x87::model::Uint128;

// Where there is no native 128-bit type, the test reports itself as skipped instead of passing
// without a comparison.
TEST(Uint128, PortableWideArithmeticAgreesWithNative) {
#if !defined(NUMERIC_NATIVE_UINT128)
  GTEST_SKIP() << "no native 128-bit type to compare with";
#else
  std::mt19937_64 random(128);
  const std::uint64_t edges[] = {0, 1, 2, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, ~0ULL};
  for (int i = 0; i < 20000; ++i) {
    // The first 36 rounds take every ordered pair of the six edges: i = 8 gives a = edges[2] = 2
    // and b = edges[1] = 1. Later rounds shift by 0 to 63 bits, so that short operands turn up as
    // well as full ones.
    const std::uint64_t a = i < 36 ? edges[i % 6] : random() >> (random() % 64);
    const std::uint64_t b = i < 36 ? edges[i / 6] : random() >> (random() % 64);
    const Uint128 product = x87::model::MultiplyWidePortable(a, b);
    const x87::model::NativeUint128 native = static_cast<x87::model::NativeUint128>(a) * b;
    ASSERT_EQ(product.hi, static_cast<std::uint64_t>(native >> 64)) << a << " * " << b;
    ASSERT_EQ(product.lo, static_cast<std::uint64_t>(native)) << a << " * " << b;
    // Zero comes up in rounds 0 to 5 and whenever the shift drops every set bit; its product is
    // checked, but it cannot divide.
    if (b == 0) continue;
    // With hi < b the quotient is below 2^64 and fits the 64-bit return value.
    const Uint128 dividend{a % b, random()};  // high part below the divisor
    std::uint64_t remainder = 0, nativeRemainder = 0;
    const std::uint64_t quotient = x87::model::DivideWidePortable(dividend, b, remainder);
    const std::uint64_t nativeQuotient = x87::model::DivideWide(dividend, b, nativeRemainder);
    ASSERT_EQ(quotient, nativeQuotient) << dividend.hi << ":" << dividend.lo << " / " << b;
    ASSERT_EQ(remainder, nativeRemainder);
  }
#endif
}

TEST(Uint128, ShiftsAndMasksAcrossTheHalves) {
  const Uint128 one{0, 1};
  EXPECT_EQ(one.ShiftLeft(64), (Uint128{1, 0}));
  EXPECT_EQ(one.ShiftLeft(127).ShiftRight(127), one);
  EXPECT_TRUE(one.ShiftLeft(128).IsZero());
  // 70 is 64 + 6, so the low half is full and the high half has six ones, 0x3F.
  EXPECT_EQ(Uint128::LowMask(70), (Uint128{0x3F, ~0ULL}));
  EXPECT_EQ((Uint128{0, ~0ULL} + one), (Uint128{1, 0}));
  EXPECT_EQ((Uint128{1, 0} - one), (Uint128{0, ~0ULL}));
  EXPECT_EQ((Uint128{0, 1}).CountLeadingZeros(), 127);
}

// The branch-free shifts give what the general ones do, at every size
// below 128, on both sides of the halves' boundary.
TEST(Uint128, BranchFreeShiftsAgreeWithTheGeneralOnes) {
  const Uint128 patterns[] = {{0x8000000000000001, 0x8000000000000001},
                              {0x0123456789ABCDEF, 0xFEDCBA9876543210},
                              {0, 1},
                              {~0ULL, ~0ULL}};
  for (const Uint128 x : patterns)
    for (int n = 0; n < 128; ++n) {
      // Counts 0 and 64 matter most: C++ leaves a 64-bit shift by 64 undefined, so a half must not
      // be shifted that far.
      ASSERT_EQ(x.ShiftLeftUnder128(n), x.ShiftLeft(n)) << n;
      ASSERT_EQ(x.ShiftRightUnder128(n), x.ShiftRight(n)) << n;
    }
}

}  // namespace
