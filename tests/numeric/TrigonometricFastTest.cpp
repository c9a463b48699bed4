// The fast evaluation of sin, cos and tan after the 66-bit pi reduction
// against the series it stands in front of: wherever its error bound
// decides the rounding, the same bits, flags and C1, in every rounding, on
// seeded operands of each domain (X87_TRIGONOMETRIC_FAST_CASES a domain,
// 20000 by default). How often it decides is printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "model/PiReduction.h"
#include "model/TrigonometricReduced.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"

namespace {

namespace m = x87::model;
using x87::ExtendedResult;
using x87::RoundingControl;

// A positive operand below 2^63 as the reduction takes it.
struct Operand {
  std::uint64_t significand;
  int exponent;
};

std::function<Operand(std::mt19937_64&)> Uniform(int low, int high) {
  return [=](std::mt19937_64& g) {
    return Operand{g() | x87::Extended80::kIntegerBit,
                   low + static_cast<int>(g() % static_cast<std::uint64_t>(high - low))};
  };
}

// k P66/2 for k up to 2^62 cut to 64 bits and moved by up to 8 units: the
// reduction leaves a value near zero, the sine or tangent tiny or the
// cosine or tangent's reciprocal.
Operand NearMultipleOfHalfP66(std::mt19937_64& g) {
  for (;;) {
    const std::uint64_t k = 1 + g() % (1ULL << (1 + g() % 61));
    const m::Uint128 product =
        m::MultiplyWide(k, m::kP66Half.lo) + m::Uint128{k * m::kP66Half.hi, 0};
    const int bits = 128 - product.CountLeadingZeros();  // above 64: k P66/2 >= 1
    const auto offset = static_cast<std::int64_t>(g() % 17) - 8;
    const std::uint64_t significand =
        product.ShiftRight(bits - 64).lo + static_cast<std::uint64_t>(offset);
    const int exponent = bits - 1 - 65;
    if ((significand >> 63) != 0 && exponent < 63) return {significand, exponent};
  }
}

struct Domain {
  const char* name;
  std::function<Operand(std::mt19937_64&)> operand;
};

int CasesPerDomain() {
  const char* text = std::getenv("X87_TRIGONOMETRIC_FAST_CASES");
  if (text == nullptr) return 20000;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && count > 0 && count < (1L << 30) ? static_cast<int>(count)
                                                                        : 0;
}

void ExpectSame(const ExtendedResult& fast, const ExtendedResult& series, const char* function,
                const Operand& x, bool negative, int rounding) {
  EXPECT_TRUE(fast.value().signExponent == series.value().signExponent &&
              fast.value().significand == series.value().significand &&
              fast.flags.Bits() == series.flags.Bits() && fast.roundedUp == series.roundedUp)
      << function << " of " << (negative ? "-" : "") << std::hex << x.significand << " * 2^"
      << std::dec << x.exponent - 63 << " rounding " << rounding << ": fast " << fast.value()
      << " flags " << int{fast.flags.Bits()} << " C1 " << fast.roundedUp << ", series "
      << series.value() << " flags " << int{series.flags.Bits()} << " C1 " << series.roundedUp;
}

TEST(TrigonometricFast, AgreesWithTheSeriesWhereverItDecides) {
  const int cases = CasesPerDomain();
  ASSERT_GT(cases, 0) << "X87_TRIGONOMETRIC_FAST_CASES must be a positive count";
  const Domain domains[] = {{"[2^-100, 2^-20)", Uniform(-100, -20)},
                            {"[2^-20, 1)", Uniform(-20, 0)},
                            {"[1, 2^10)", Uniform(0, 10)},
                            {"[2^10, 2^63)", Uniform(10, 63)},
                            {"near k P66/2", NearMultipleOfHalfP66}};
  std::mt19937_64 g(0x51AC05);
  for (const Domain& domain : domains) {
    long decided[3] = {}, total = 0;
    for (int i = 0; i < cases; ++i) {
      const Operand x = domain.operand(g);
      const bool negative = (g() & 1) != 0;
      const m::Reduced r = m::ReduceByP66(x.significand, x.exponent);
      const m::FastSineCosine fast = m::ApproximateSineCosine(r);
      for (int rounding = 0; rounding < 4; ++rounding) {
        const auto rc = static_cast<RoundingControl>(rounding);
        ++total;
        if (const auto f = m::FastSine(negative, r, fast, rc)) {
          ++decided[0];
          ExpectSame(*f, m::SeriesSine(negative, r, rc), "sin", x, negative, rounding);
        }
        if (const auto f = m::FastCosine(r, fast, rc)) {
          ++decided[1];
          ExpectSame(*f, m::SeriesCosine(r, rc), "cos", x, false, rounding);
        }
        if (const auto f = m::FastTangent(negative, r, fast, rc)) {
          ++decided[2];
          ExpectSame(*f, m::SeriesTangent(negative, r, rc), "tan", x, negative, rounding);
        }
        if (HasFailure()) return;
      }
    }
    std::printf("%-16s decided fast: sin %8.4f %%  cos %8.4f %%  tan %8.4f %%  (of %ld)\n",
                domain.name, 100.0 * decided[0] / total, 100.0 * decided[1] / total,
                100.0 * decided[2] / total, total);
  }
}

}  // namespace
