// The transcendental functions of the model against this machine's own x87
// on seeded random operands from each instruction's domain, under every
// rounding and precision control: how often the bits agree, that no result is more than one unit
// in the last place away, that the flags and C2 always agree; and the
// special operands, exactly. The rates and a rough speed are printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/PiReduction.h"
#include "model/Transcendental.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"

namespace {

using x87::ControlWord;
using x87::Extended80;
using x87::ExtendedResult;

enum class Instruction { Sin, Cos, SinCos, Tan, Atan, TwoXM1, YL2X, YL2XP1 };

// What the machine's unit leaves: ST(0), ST(1) (after the instruction; for
// fptan and fsincos the pushed value is ST(0)) and the status word.
struct Machine {
  Extended80 st0, st1;
  std::uint16_t status;
};

struct alignas(16) Register {
  unsigned char bytes[16] = {};
};
Register ToRegister(Extended80 x) {
  Register r;
  std::memcpy(r.bytes, &x.significand, 8);
  std::memcpy(r.bytes + 8, &x.signExponent, 2);
  return r;
}
Extended80 FromRegister(const Register& r) {
  Extended80 x;
  std::memcpy(&x.significand, r.bytes, 8);
  std::memcpy(&x.signExponent, r.bytes + 8, 2);
  return x;
}

// x is ST(0), y ST(1) for the instructions of two operands.
Machine OnHardware(Instruction op, Extended80 x, Extended80 y, std::uint16_t control) {
  Register a = ToRegister(x), b = ToRegister(y), r0, r1;
  std::uint16_t status = 0;
  asm volatile("fninit\n\tfldcw %0" : : "m"(control));
  switch (op) {
    case Instruction::Sin:
      asm volatile("fldt %2\n\tfsin\n\tfnstsw %1\n\tfstpt %0" : "=m"(r0), "=m"(status) : "m"(a));
      break;
    case Instruction::Cos:
      asm volatile("fldt %2\n\tfcos\n\tfnstsw %1\n\tfstpt %0" : "=m"(r0), "=m"(status) : "m"(a));
      break;
    case Instruction::SinCos:
      asm volatile("fldt %3\n\tfsincos\n\tfnstsw %2\n\tfstpt %0\n\tfstpt %1"
                   : "=m"(r0), "=m"(r1), "=m"(status)
                   : "m"(a));
      break;
    case Instruction::Tan:
      asm volatile("fldt %3\n\tfptan\n\tfnstsw %2\n\tfstpt %0\n\tfstpt %1"
                   : "=m"(r0), "=m"(r1), "=m"(status)
                   : "m"(a));
      break;
    case Instruction::Atan:
      asm volatile("fldt %3\n\tfldt %2\n\tfpatan\n\tfnstsw %1\n\tfstpt %0"
                   : "=m"(r0), "=m"(status)
                   : "m"(a), "m"(b));
      break;
    case Instruction::TwoXM1:
      asm volatile("fldt %2\n\tf2xm1\n\tfnstsw %1\n\tfstpt %0" : "=m"(r0), "=m"(status) : "m"(a));
      break;
    case Instruction::YL2X:
      asm volatile("fldt %3\n\tfldt %2\n\tfyl2x\n\tfnstsw %1\n\tfstpt %0"
                   : "=m"(r0), "=m"(status)
                   : "m"(a), "m"(b));
      break;
    case Instruction::YL2XP1:
      asm volatile("fldt %3\n\tfldt %2\n\tfyl2xp1\n\tfnstsw %1\n\tfstpt %0"
                   : "=m"(r0), "=m"(status)
                   : "m"(a), "m"(b));
      break;
  }
  asm volatile("fninit");
  return {FromRegister(r0), FromRegister(r1), status};
}

// The model's answer in the machine's form: the value the instruction
// leaves (the tangent and the sine in ST(1) beneath the pushed one), the
// flags, C1 and C2.
struct Answer {
  Extended80 value;   // the tangent, the sine, or the one result
  Extended80 second;  // the cosine of fsincos
  unsigned flags;
  bool c1;
  bool c2;
};
Answer FromModel(Instruction op, Extended80 x, Extended80 y, ControlWord word) {
  namespace m = x87::model;
  const auto one = [](ExtendedResult r) {
    return Answer{r.value(), {}, r.flags.Bits(), r.roundedUp, false};
  };
  const auto trig = [](m::TrigonometricResult r) {
    return Answer{r.result.value(), {}, r.result.flags.Bits(), r.result.roundedUp, r.outOfRange};
  };
  switch (op) {
    case Instruction::Sin:
      return trig(m::Sine(x, word));
    case Instruction::Cos:
      return trig(m::Cosine(x, word));
    case Instruction::SinCos: {
      // Out of range the operand stays and nothing is pushed.
      const m::SineCosineResult r = m::SineCosine(x, word);
      return {r.sine.value(), r.outOfRange ? Extended80{} : r.cosine.value(),
              (r.sine.flags | r.cosine.flags).Bits(), r.sine.roundedUp, r.outOfRange};
    }
    case Instruction::Tan:
      return trig(m::Tangent(x, word));
    case Instruction::Atan:
      return one(m::Arctangent(y, x, word));
    case Instruction::TwoXM1:
      return one(m::TwoToXMinusOne(x, word));
    case Instruction::YL2X:
      return one(m::YLog2X(y, x, word));
    case Instruction::YL2XP1:
      return one(m::YLog2XPlus1(y, x, word));
  }
  return {};
}
Answer FromMachine(Instruction op, Extended80 x, Extended80 y, ControlWord word) {
  const Machine mc = OnHardware(op, x, y, word.Bits());
  const bool c2 = (mc.status >> 10) & 1U;
  Answer a{mc.st0, {}, mc.status & 0x3FU, ((mc.status >> 9) & 1U) != 0, c2};
  // fptan and fsincos leave their result beneath the pushed value; out of
  // range, nothing is pushed.
  if ((op == Instruction::Tan || op == Instruction::SinCos) && !c2) {
    a.value = mc.st1;
    if (op == Instruction::SinCos) a.second = mc.st0;
  }
  return a;
}

// The distance in units of the last place between two finite values of the
// same sign; a large number otherwise.
std::uint64_t UlpDistance(Extended80 a, Extended80 b) {
  if (a.Negative() != b.Negative()) return (a.significand | b.significand) == 0 ? 0 : ~0ULL >> 1;
  // The exponent field above the 63 fraction bits: consecutive values are
  // consecutive keys, across binades too.
  const auto key = [](Extended80 x) {
    const auto field = static_cast<std::uint64_t>(x.BiasedExponent());
    return x87::model::Uint128{field >> 1,
                               field << 63 | (x.significand & ~Extended80::kIntegerBit)};
  };
  const x87::model::Uint128 ka = key(a), kb = key(b);
  const x87::model::Uint128 d = kb < ka ? ka - kb : kb - ka;
  return d.hi != 0 ? ~0ULL >> 1 : d.lo;
}

// An operand of magnitude in [2^low, 2^high), sign by `negative`.
Extended80 Random(std::mt19937_64& g, int low, int high, bool negative) {
  const int exponent = low + static_cast<int>(g() % static_cast<std::uint64_t>(high - low));
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | (exponent + 16383)),
      g() | Extended80::kIntegerBit);
}

constexpr Extended80 kOne = Extended80::FromBits(0x3FFF, Extended80::kIntegerBit);

struct Domain {
  const char* name;
  Instruction op;
  std::function<std::pair<Extended80, Extended80>(std::mt19937_64&)> operands;
  double nearestRate;  // the least share bit-identical in round to nearest
};

// x within a few units of k P66/2 for k below 2^40, where the reduction
// leaves a result near zero (or a tangent near its pole): k P66/2 exactly,
// cut to 64 bits, moved by up to 8 units.
std::pair<Extended80, Extended80> NearMultipleOfHalfP66(std::mt19937_64& g) {
  const std::uint64_t k = 1 + g() % (1ULL << (1 + g() % 40));
  // k * kP66Half, below 2^106: its upper 64 significant bits.
  const x87::model::Uint128 low = x87::model::MultiplyWide(k, x87::model::kP66Half.lo);
  const x87::model::Uint128 product =
      low + x87::model::Uint128{k * x87::model::kP66Half.hi, 0};  // k * 3 fits: k < 2^40
  const x87::model::Uint128 carry = x87::model::MultiplyWide(k, x87::model::kP66Half.hi);
  // product + carry.hi * 2^128 is the exact k * kP66Half; carry.hi is 0 below 2^62.
  const int bits = 128 - product.CountLeadingZeros() + (carry.hi != 0 ? 64 : 0);
  const std::uint64_t top = product.ShiftRight(bits - 64).lo;
  const auto offset = static_cast<std::int64_t>(g() % 17) - 8;
  const std::uint64_t significand = top + static_cast<std::uint64_t>(offset);
  // value = top * 2^(bits - 64 - 65)
  const int exponent = bits - 1 - 65;
  const bool negative = (g() & 1) != 0;
  return {Extended80::FromBits(static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) |
                                                          (exponent + 16383)),
                               significand | Extended80::kIntegerBit),
          kOne};
}

const char* kRoundingNames[] = {"nearest", "down", "up", "zero"};

std::vector<Domain> Domains() {
  const auto one = [](int low, int high) {
    return [=](std::mt19937_64& g) {
      return std::pair{Random(g, low, high, (g() & 1) != 0), kOne};
    };
  };
  std::vector<Domain> d;
  // The processor's tangent misses more near-halfway cases than its sine:
  // the correctly rounded one agrees 97.1-97.5 % of the time here (over
  // 20,000 cases a domain), with or without the reduction.
  for (Instruction op :
       {Instruction::Sin, Instruction::Cos, Instruction::SinCos, Instruction::Tan}) {
    const double rate = op == Instruction::Tan ? 0.965 : 0.98;
    d.push_back({"|x| < 1", op, one(-20, 0), rate});
    d.push_back({"[1, 2^10)", op, one(0, 10), rate});
    d.push_back({"[2^10, 2^63)", op, one(10, 63), rate});
    d.push_back({"near k P66/2", op, NearMultipleOfHalfP66, rate});
  }
  d.push_back({"x in [-1, 1]", Instruction::TwoXM1, one(-20, 0), 0.964});
  d.push_back({"x > 0, |y| < 2^10", Instruction::YL2X,
               [](std::mt19937_64& g) {
                 return std::pair{Random(g, -30, 30, false), Random(g, -10, 10, (g() & 1) != 0)};
               },
               0.964});
  d.push_back({"x near 1", Instruction::YL2X,
               [](std::mt19937_64& g) {
                 const bool below = (g() & 1) != 0;
                 Extended80 x = Random(g, 0, 1, false);
                 x.significand = Extended80::kIntegerBit | (g() >> (1 + g() % 40));
                 if (below) x = Extended80::FromBits(0x3FFE, ~0ULL - (g() >> (1 + g() % 40)));
                 return std::pair{x, Random(g, -10, 10, (g() & 1) != 0)};
               },
               0.964});
  d.push_back({"|x| < 1 - sqrt(2)/2", Instruction::YL2XP1,
               [](std::mt19937_64& g) {
                 Extended80 x = Random(g, -30, -2, (g() & 1) != 0);
                 // Below 0.2929 = 0x95F6... * 2^-65
                 if (x.BiasedExponent() == 16383 - 2)
                   x.significand = Extended80::kIntegerBit | (x.significand >> 3);
                 return std::pair{x, Random(g, -10, 10, (g() & 1) != 0)};
               },
               0.964});
  d.push_back(
      {"y, x any quadrant", Instruction::Atan,
       [](std::mt19937_64& g) {
         return std::pair{Random(g, -20, 20, (g() & 1) != 0), Random(g, -20, 20, (g() & 1) != 0)};
       },
       0.964});
  return d;
}

const char* Name(Instruction op) {
  static const char* names[] = {"fsin",   "fcos",  "fsincos", "fptan",
                                "fpatan", "f2xm1", "fyl2x",   "fyl2xp1"};
  return names[static_cast<int>(op)];
}

constexpr unsigned kCompared = 0x3F & ~0x0CU;  // IE, DE, UE, PE (no ZE, OE in these domains)

// NUMERIC_TRANSCENDENTAL_CASES sets the cases per domain and rounding
// (4000 by default); 0 for a setting that is no positive count.
int CasesPerDomain() {
  const char* text = std::getenv("NUMERIC_TRANSCENDENTAL_CASES");
  if (text == nullptr) return 4000;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && count > 0 && count < (1L << 30) ? static_cast<int>(count)
                                                                        : 0;
}

TEST(Transcendental, AgreesWithTheMachineOnRandomOperands) {
  const int kCases = CasesPerDomain();
  ASSERT_GT(kCases, 0) << "NUMERIC_TRANSCENDENTAL_CASES must be a positive count";
  for (const Domain& domain : Domains()) {
    std::mt19937_64 g(0x7A5CE0ULL + static_cast<unsigned>(domain.op));
    for (unsigned rounding = 0; rounding < 4; ++rounding) {
      int identical = 0, identicalSecond = 0, c1 = 0;
      std::uint64_t worst = 0;
      for (int i = 0; i < kCases; ++i) {
        const auto [x, y] = domain.operands(g);
        // Precision control changes nothing here: the cases take 64, 53
        // and 24 bits in turn.
        constexpr std::uint16_t kPrecision[] = {0x0300, 0x0200, 0x0000};
        const ControlWord word(
            static_cast<std::uint16_t>(0x007F | kPrecision[i % 3] | rounding << 10));
        const Answer hw = FromMachine(domain.op, x, y, word);
        const Answer md = FromModel(domain.op, x, y, word);
        identical += hw.value == md.value ? 1 : 0;
        identicalSecond += hw.second == md.second ? 1 : 0;
        c1 += hw.c1 == md.c1 ? 1 : 0;
        const std::uint64_t distance =
            std::max(UlpDistance(hw.value, md.value), UlpDistance(hw.second, md.second));
        worst = std::max(worst, distance);
        EXPECT_LE(distance, 1U) << Name(domain.op) << ' ' << x << ' ' << y << ' '
                                << kRoundingNames[rounding] << ": machine " << hw.value << " model "
                                << md.value;
        EXPECT_EQ(hw.flags & kCompared, md.flags & kCompared)
            << Name(domain.op) << ' ' << x << ' ' << y << ' ' << kRoundingNames[rounding];
        EXPECT_EQ(hw.c2, md.c2) << Name(domain.op) << ' ' << x;
      }
      // fsincos's two registers each count on their own: the sine, then the cosine.
      const double rate = static_cast<double>(identical) / kCases;
      const double rateSecond = static_cast<double>(identicalSecond) / kCases;
      std::printf("%-8s %-20s %-7s identical %6.2f %%", Name(domain.op), domain.name,
                  kRoundingNames[rounding], 100 * rate);
      if (domain.op == Instruction::SinCos) std::printf(" (cosine %6.2f %%)", 100 * rateSecond);
      std::printf("  C1 %6.2f %%  max %llu ulp\n", 100.0 * c1 / kCases,
                  static_cast<unsigned long long>(worst));
      if (rounding == 0) {
        EXPECT_GE(std::min(rate, rateSecond), domain.nearestRate)
            << Name(domain.op) << ' ' << domain.name;
      }
    }
  }
}

// sin(4000:C90FDAA22168C234): x = P66 - 3 * 2^-64 exactly, so that the
// reduction by P66 leaves -3 * 2^-64 and the sine 3 * 2^-64.
TEST(Transcendental, ReducesByTheProcessorsPi) {
  const Extended80 x = Extended80::FromBits(0x4000, 0xC90FDAA22168C234);
  const x87::model::Reduced r = x87::model::ReduceByP66(x.significand, 1);
  EXPECT_TRUE(r.negative);
  EXPECT_EQ(r.magnitude, (x87::model::Uint128{0, 6}));  // 6 * 2^-65 = 3 * 2^-64
  EXPECT_EQ(r.exponent, -65);
  EXPECT_EQ(r.quadrant, 2U);
  const auto sine = x87::model::Sine(x, ControlWord(0x037F));
  EXPECT_EQ(sine.result.value(), Extended80::FromBits(0x3FC0, 0xC000000000000000));
  // Beside the pole: x = -(P66/2 - 3 * 2^-65) reduces to 3 * 2^-65 in the
  // quadrant below, so that its tangent is -cot(3 * 2^-65), about -2^65 / 3,
  // as the processor gives it.
  const auto tangent =
      x87::model::Tangent(Extended80::FromBits(0xBFFF, 0xC90FDAA22168C234), ControlWord(0x037F));
  EXPECT_EQ(tangent.result.value(), Extended80::FromBits(0xC03E, 0xAAAAAAAAAAAAAAAB));
}

// Every pair of these, each special operand beside the others and beside
// a few plain numbers: exactly the machine's result, flags and C2 where an
// operand is a zero, an infinity, a NaN, unsupported or out of range; where
// both are finite numbers (denormals among them, whose results the
// processor does not always round correctly), within one unit in the last
// place, flags and C2 exact.
TEST(Transcendental, SpecialOperandsAsTheMachine) {
  const Extended80 specials[] = {
      Extended80::FromBits(0, 0),                        // +0
      Extended80::FromBits(0x8000, 0),                   // -0
      Extended80::FromBits(0, 1),                        // a denormal
      Extended80::FromBits(0x8000, 0x0000123456789ABC),  // a negative denormal
      Extended80::FromBits(0x3FFF, 0x4000000000000000),  // an unnormal
      Extended80::FromBits(1, Extended80::kIntegerBit),  // the smallest normal
      // The plain numbers from here.
      kOne, Extended80::FromBits(0xBFFF, Extended80::kIntegerBit),  // -1
      Extended80::FromBits(0x4000, Extended80::kIntegerBit),        // 2
      Extended80::FromBits(0xBFFF, 0xC000000000000000),             // -1.5
      Extended80::FromBits(0x3FFE, Extended80::kIntegerBit),        // 0.5
      Extended80::FromBits(0x403E, Extended80::kIntegerBit),        // 2^63
      Extended80::FromBits(0x403D, ~0ULL),                          // below 2^63
      Extended80::FromBits(0x7FFF, Extended80::kIntegerBit),        // +inf
      Extended80::FromBits(0xFFFF, Extended80::kIntegerBit),        // -inf
      Extended80::FromBits(0x7FFF, 0xC000000000000000),             // a quiet NaN
      Extended80::FromBits(0x7FFF, 0xA000000000000000),             // a signalling NaN
      Extended80::FromBits(0x3FFD, 0x95F619980C4336F7),             // 1 - sqrt(2)/2
  };
  // From 2^63 on a trigonometric operand is out of range, a special case.
  const auto plain = [](Extended80 v, bool two) {
    const int field = v.BiasedExponent();
    return v.significand != 0 && field < (two ? 0x7FFF : 0x403E) &&
           (v.significand >> 63) == (field != 0 ? 1U : 0U);
  };
  for (Instruction op :
       {Instruction::Sin, Instruction::Cos, Instruction::SinCos, Instruction::Tan,
        Instruction::TwoXM1, Instruction::Atan, Instruction::YL2X, Instruction::YL2XP1}) {
    const bool two =
        op == Instruction::Atan || op == Instruction::YL2X || op == Instruction::YL2XP1;
    for (const Extended80 x : specials)
      for (const Extended80 y : specials) {
        if (!two && y != specials[0]) continue;
        const bool numbers = plain(x, two) && (!two || plain(y, two));
        for (unsigned rounding = 0; rounding < 4; ++rounding) {
          const ControlWord word(static_cast<std::uint16_t>(0x037F | rounding << 10));
          const Answer hw = FromMachine(op, x, y, word);
          const Answer md = FromModel(op, x, y, word);
          const bool values = numbers ? UlpDistance(hw.value, md.value) <= 1 &&
                                            UlpDistance(hw.second, md.second) <= 1
                                      : hw.value == md.value && hw.second == md.second;
          EXPECT_TRUE(values && hw.flags == md.flags && hw.c2 == md.c2)
              << Name(op) << " x " << x << " y " << y << ' ' << kRoundingNames[rounding]
              << ": machine " << hw.value << ' ' << hw.second << " flags " << hw.flags << " C1 "
              << hw.c1 << ", model " << md.value << ' ' << md.second << " flags " << md.flags
              << " C1 " << md.c1;
        }
      }
  }
}

}  // namespace
