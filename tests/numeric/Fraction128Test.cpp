// The 128-bit fraction products the fast trigonometric path rests its error
// bounds on: MultiplyHigh at most 2 below floor(a b / 2^128), never above;
// MultiplyHigh64 exactly the top 128 bits. Against the full product, four
// words schoolbook, on seeded operands with runs of ones and zeros.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "model/Fraction128.h"

namespace {

namespace m = x87::model;
using m::Uint128;

// The exact product, least significant word first.
std::array<std::uint64_t, 4> Product(Uint128 a, Uint128 b) {
  std::array<std::uint64_t, 4> p{};
  const std::uint64_t x[2] = {a.lo, a.hi}, y[2] = {b.lo, b.hi};
  for (int i = 0; i < 2; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      const Uint128 t = m::MultiplyWide(x[i], y[j]) +
                        Uint128{0, p[static_cast<std::size_t>(i + j)]} + Uint128{0, carry};
      p[static_cast<std::size_t>(i + j)] = t.lo;
      carry = t.hi;
    }
    p[static_cast<std::size_t>(i + 2)] = carry;
  }
  return p;
}

// Words of every kind: random, all ones, all zeros, one bit.
std::uint64_t Word(std::mt19937_64& g) {
  switch (g() % 4) {
    case 0:
      return ~0ULL;
    case 1:
      return 0;
    case 2:
      return 1ULL << (g() % 64);
    default:
      return g();
  }
}

TEST(Fraction128, ProductsWithinTheirBounds) {
  std::mt19937_64 g(0xF12AC);
  for (int i = 0; i < 200000; ++i) {
    const Uint128 a{Word(g), Word(g)}, b{Word(g), Word(g)};
    const auto p = Product(a, b);
    const Uint128 floor{p[3], p[2]};
    const Uint128 high = m::MultiplyHigh(a, b);
    EXPECT_FALSE(floor < high) << std::hex << a.hi << ':' << a.lo << " * " << b.hi << ':' << b.lo;
    EXPECT_FALSE((Uint128{0, 2} < floor - high))
        << std::hex << a.hi << ':' << a.lo << " * " << b.hi << ':' << b.lo;
    const auto q = Product(a, Uint128{0, b.lo});
    EXPECT_EQ(m::MultiplyHigh64(a, b.lo), (Uint128{q[2], q[1]}))
        << std::hex << a.hi << ':' << a.lo << " * " << b.lo;
    if (HasFailure()) return;
  }
}

}  // namespace
