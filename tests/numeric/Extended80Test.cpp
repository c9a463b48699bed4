/*
 * Fixed bit patterns pin down how int32 and double values widen to the 80-bit format, and how that
 * format prints. Two tables pair each input with its exact extended bits. The plain tests run them
 * through the static conversions, and the parameterized test runs the same tables through each
 * engine's load instructions, so both paths are held to one set of answers. The engine test also
 * checks which flags a load raises.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "numeric/ArithmeticContext.h"
#include "support/EngineFixture.h"
#include "support/Values.h"
#include "x87/Extended80.h"

namespace {

using testing_support::X;
using x87::Extended80;

TEST(Extended80, WritesFieldAndSignificandInUpperCaseHex) {
  EXPECT_EQ(X(0x4001, 0x9FFFFFFFFFFFFFFF).ToString(), "4001:9FFFFFFFFFFFFFFF");
  EXPECT_EQ(X(0x0000, 0x1).ToString(), "0000:0000000000000001");
  EXPECT_EQ(X(0xBFFF, 0xABCDEF0123456789).ToString(), "BFFF:ABCDEF0123456789");
}

struct Int32Case {
  std::int32_t n;
  Extended80 expected;
};

// The exponent field is biased by 3FFF and the significand keeps its leading 1 explicit. So 100 =
// 1.5625 * 2^6 has field 3FFF + 6 = 4005 and top byte C8, which is 1.5625 * 128 = 200.
const Int32Case kInt32Cases[] = {
    {0, X(0x0000, 0)},
    {1, X(0x3FFF, 0x8000000000000000)},
    {-1, X(0xBFFF, 0x8000000000000000)},
    {5, X(0x4001, 0xA000000000000000)},
    {100, X(0x4005, 0xC800000000000000)},
    {std::numeric_limits<std::int32_t>::max(), X(0x401D, 0xFFFFFFFE00000000)},
    {std::numeric_limits<std::int32_t>::min(), X(0xC01E, 0x8000000000000000)},
};

struct DoubleCase {
  std::uint64_t bits;
  Extended80 expected;
};

// Denormal doubles come out normalized, since the extended exponent reaches far lower: 2^-1074
// gets the field 3FFF - 1074 = 3BCD with its top bit set.
const DoubleCase kDoubleCases[] = {
    {0x0000000000000000, X(0x0000, 0)},
    {0x8000000000000000, X(0x8000, 0)},
    {0x4014000000000000, X(0x4001, 0xA000000000000000)},  // 5.0
    {0x3FE0000000000000, X(0x3FFE, 0x8000000000000000)},  // 0.5
    // The double nearest 0.01 is above it; the extended nearest (3FF8:A3D70A3D70A3D70A) is below.
    {0x3F847AE147AE147B, X(0x3FF8, 0xA3D70A3D70A3D800)},
    {0x7FEFFFFFFFFFFFFF, X(0x43FE, 0xFFFFFFFFFFFFF800)},  // largest double
    {0x0000000000000001, X(0x3BCD, 0x8000000000000000)},  // smallest denormal, 2^-1074
    {0x800FFFFFFFFFFFFF, X(0xBC00, 0xFFFFFFFFFFFFF000)},  // largest denormal, negative
    {0x7FF0000000000000, X(0x7FFF, 0x8000000000000000)},
    {0xFFF0000000000000, X(0xFFFF, 0x8000000000000000)},
    {0x7FF8000000000000, X(0x7FFF, 0xC000000000000000)},
};

TEST(Extended80, WidensInt32Exactly) {
  for (const auto& c : kInt32Cases) EXPECT_EQ(Extended80::FromInt32(c.n), c.expected) << c.n;
}

TEST(Extended80, WidensDoubleExactly) {
  for (const auto& c : kDoubleCases) {
    EXPECT_EQ(Extended80::FromDoubleBits(c.bits), c.expected) << std::hex << c.bits;
    EXPECT_EQ(Extended80::FromDouble(std::bit_cast<double>(c.bits)), c.expected);
  }
}

using EngineWidening = testing_support::EngineTest;

// The engines' loads agree with the exact widening, and raise only what they should.
TEST_P(EngineWidening, LoadsAgreeWithExactWidening) {
  for (const auto& c : kInt32Cases) {
    const auto r = Engine().LoadInt32(c.n, numeric::ArithmeticContext);
    EXPECT_EQ(r.value(), c.expected) << c.n;
    EXPECT_TRUE(r.flags.None()) << c.n;
  }
  for (const auto& c : kDoubleCases) {
    const auto r = Engine().LoadDouble(c.bits, numeric::ArithmeticContext);
    EXPECT_EQ(r.value(), c.expected) << std::hex << c.bits;
    // A zero exponent field with a nonzero fraction. The shift drops the sign bit, so -0 is not
    // taken for a denormal.
    const bool denormal = (c.bits & 0x7FF0000000000000) == 0 && (c.bits << 1) != 0;
    EXPECT_EQ(r.flags, denormal ? x87::X87Flags(x87::X87Flag::Denormal) : x87::X87Flags())
        << std::hex << c.bits;
  }
}

INSTANTIATE_FOR_ALL_ENGINES(EngineWidening);

}  // namespace
