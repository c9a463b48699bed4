// The reduction by the processor's 66-bit pi: x = k P66/2 + r exactly, with
// k the nearest multiple (|r| < P66/4) and its residue mod 4 as the
// quadrant, on seeded operands across [1/2, 2^63) and next to the odd
// multiples of P66/4, where the nearest multiple changes and a first
// estimate of k is most easily one off.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "model/PiReduction.h"

namespace {

namespace m = x87::model;
using m::Uint128;

struct Operand {
  std::uint64_t significand;
  int exponent;  // x = significand * 2^(exponent - 63)
};

// x within 8 units of j P66/4 (j below 2^62), its top 64 bits.
Operand NearMultipleOfQuarterP66(std::mt19937_64& g, bool odd) {
  for (;;) {
    std::uint64_t j = 1 + g() % (1ULL << (1 + g() % 61));
    j = odd ? j | 1 : j & ~1ULL;
    if (j == 0) continue;
    const Uint128 product = m::MultiplyWide(j, m::kP66Half.lo) + Uint128{j * m::kP66Half.hi, 0};
    const int bits = 128 - product.CountLeadingZeros();
    const auto offset = static_cast<std::int64_t>(g() % 17) - 8;
    const std::uint64_t significand =
        product.ShiftRight(bits - 64).lo + static_cast<std::uint64_t>(offset);
    const int exponent = bits - 1 - 66;  // j kP66Half 2^-66
    if ((significand >> 63) != 0 && exponent >= -1 && exponent < 63) return {significand, exponent};
  }
}

// n / d and n mod d by shifting and subtracting, d nonzero.
Uint128 DivideSlowly(Uint128 n, Uint128 d, Uint128& remainder) {
  Uint128 quotient;
  remainder = {};
  for (int bit = 127; bit >= 0; --bit) {
    remainder = remainder.ShiftLeft(1) + Uint128{0, n.Bit(bit) ? 1U : 0U};
    quotient = quotient.ShiftLeft(1);
    if (!(remainder < d)) {
      remainder = remainder - d;
      quotient = quotient + Uint128{0, 1};
    }
  }
  return quotient;
}

void ExpectExact(const Operand& x) {
  const m::Reduced r = m::ReduceByP66(x.significand, x.exponent);
  ASSERT_EQ(r.exponent, -65) << std::hex << x.significand << " 2^" << std::dec << x.exponent;
  // |r| < P66/4: 2 |r| < kP66Half, in units of 2^-65.
  EXPECT_TRUE(r.magnitude.ShiftLeft(1) < m::kP66Half)
      << std::hex << x.significand << " 2^" << std::dec << x.exponent;
  const Uint128 n = Uint128{0, x.significand}.ShiftLeft(x.exponent + 2);
  const Uint128 multiple = r.negative ? n + r.magnitude : n - r.magnitude;
  Uint128 remainder;
  const Uint128 k = DivideSlowly(multiple, m::kP66Half, remainder);
  EXPECT_TRUE(remainder.IsZero()) << std::hex << x.significand << " 2^" << std::dec << x.exponent;
  EXPECT_EQ(k.lo & 3U, r.quadrant) << std::hex << x.significand << " 2^" << std::dec << x.exponent;
}

TEST(PiReduction, LeavesTheExactRemainderOfTheNearestMultiple) {
  std::mt19937_64 g(0x66B17);
  for (int i = 0; i < 100000; ++i) {
    ExpectExact({g() | (1ULL << 63), -1 + static_cast<int>(g() % 64)});
    ExpectExact(NearMultipleOfQuarterP66(g, true));
    ExpectExact(NearMultipleOfQuarterP66(g, false));
    if (HasFailure()) return;
  }
}

}  // namespace
