// fpatan, f2xm1, fyl2x and fyl2xp1: the fast evaluation, wherever its error
// bound decides, against the exact one, bit for bit (value, flags, C1), on
// seeded operands across each domain, its table steps and edges, in every
// rounding; and the instruction as it runs (the exact one where the fast
// one is undecided) against the exact one. How often the fast one is
// undecided is printed. The same for the variants that round the log or
// the ratio to 68 bits first. X87_PATH_CASES sets the operands per instruction
// and rounding (20,000 by default).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "model/TranscendentalPaths.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"

namespace {

using x87::ControlWord;
using x87::Extended80;
using x87::ExtendedResult;
using x87::model::Path;

long Cases() {
  const char* text = std::getenv("X87_PATH_CASES");
  return text == nullptr ? 20000 : std::strtol(text, nullptr, 10);
}

// significand 2^(exponent - 63), on the denormal grid below 2^-16382.
Extended80 Make(bool negative, int exponent, std::uint64_t significand) {
  if (exponent < -16382) {
    const int shift = -16382 - exponent;
    return Extended80::FromBits(negative ? Extended80::kSignBit : 0,
                                shift < 64 ? significand >> shift : 0);
  }
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | (exponent + 16383)),
      significand);
}

// Magnitude in [2^low, 2^high), a random sign unless `positive`.
Extended80 Random(std::mt19937_64& g, int low, int high, bool positive = false) {
  const int exponent = low + static_cast<int>(g() % static_cast<std::uint64_t>(high - low));
  return Make(!positive && (g() & 1) != 0, exponent, g() | Extended80::kIntegerBit);
}

// A value a few units from m 2^-bits, for the table steps' edges.
Extended80 NearStep(std::mt19937_64& g, int bits, std::uint64_t m, bool negative) {
  const int top = 63 - std::countl_zero(m);
  const std::uint64_t significand =
      (m << (63 - top)) + static_cast<std::uint64_t>(static_cast<std::int64_t>(g() % 9) - 4);
  return Make(negative, top - bits, significand | Extended80::kIntegerBit);
}

struct Instruction {
  const char* name;
  // ST(0), ST(1)
  std::function<std::pair<Extended80, Extended80>(std::mt19937_64&)> operands;
  std::function<std::optional<ExtendedResult>(Extended80 x, Extended80 y, ControlWord, Path)> run;
};

const Instruction kInstructions[] = {
    {"fpatan",
     [](std::mt19937_64& g) {
       const Extended80 x = Random(g, -60, 60);
       switch (g() % 4) {
         case 0:  // the ratio near a step of 2^-9
           return std::pair{x, NearStep(g, 9 - x.BiasedExponent() + 16383, (g() % 513) << 54 | 1,
                                        (g() & 1) != 0)};
         case 1:  // equal magnitudes, and within a few units
           return std::pair{
               x, Make((g() & 1) != 0, x.BiasedExponent() - 16383, x.significand + g() % 3)};
         default:
           return std::pair{x, Random(g, -120, 120)};
       }
     },
     [](Extended80 x, Extended80 y, ControlWord w, Path p) {
       return x87::model::Arctangent(y, x, w, 0, p);
     }},
    {"f2xm1",
     [](std::mt19937_64& g) {
       switch (g() % 4) {
         case 0:  // near j / 2^14
           return std::pair{NearStep(g, 14, 1 + g() % (1 << 14), (g() & 1) != 0), Extended80{}};
         case 1:  // tiny and denormal
           return std::pair{Random(g, -16445, -16300), Extended80{}};
         default:
           return std::pair{Random(g, -80, 0), Extended80{}};
       }
     },
     [](Extended80 x, Extended80, ControlWord w, Path p) {
       return x87::model::TwoToXMinusOne(x, w, 0, p);
     }},
    // A tiny result scaled by 2^24576 before its rounding, as the unit
    // delivers it on an unmasked underflow.
    {"f2xm1 biased",
     [](std::mt19937_64& g) {
       return std::pair{Random(g, -16445, -16370), Extended80{}};
     },
     [](Extended80 x, Extended80, ControlWord w, Path p) {
       return x87::model::TwoToXMinusOne(x, w, 24576, p);
     }},
    {"fyl2x",
     [](std::mt19937_64& g) {
       const Extended80 y = Random(g, -200, 200);
       switch (g() % 4) {
         case 0: {  // near 1, above and below
           const std::uint64_t offset = g() >> (1 + g() % 62);
           return std::pair{(g() & 1) != 0 ? Make(false, 0, Extended80::kIntegerBit | offset)
                                           : Make(false, -1, ~0ULL - offset),
                            y};
         }
         case 1:  // near sqrt(2) and the steps of 2^-7
           return std::pair{NearStep(g, 7, 64 + g() % 129, false), y};
         default:
           return std::pair{Random(g, -16445, 16383, true), y};
       }
     },
     [](Extended80 x, Extended80 y, ControlWord w, Path p) {
       return x87::model::YLog2X(y, x, w, p);
     }},
    {"fyl2xp1",
     [](std::mt19937_64& g) {
       const Extended80 y = Random(g, -200, 200);
       switch (g() % 4) {
         case 0:  // near 2^-15 and the steps of 2^-14
           return std::pair{NearStep(g, 14, 1 + g() % 4096, (g() & 1) != 0), y};
         case 1:
           return std::pair{Random(g, -16445, -40), y};
         default:
           return std::pair{Random(g, -40, -1), y};
       }
     },
     [](Extended80 x, Extended80 y, ControlWord w, Path p) {
       return x87::model::YLog2XPlus1(y, x, w, p);
     }},
    // The variants with the log or the ratio rounded to 68 bits first, as
    // this processor's rules choose them: y anywhere, tiny and huge ones
    // and denormals among them, where the product may underflow or
    // overflow.
    {"fpatan ratio first",
     [](std::mt19937_64& g) {
       const Extended80 x = (g() % 8) == 0 ? Random(g, -16445, -16370) : Random(g, -60, 60);
       switch (g() % 5) {
         case 0:  // the rounded ratio near a step of 2^-9
           return std::pair{x, NearStep(g, 9 - x.BiasedExponent() + 16383, (g() % 513) << 54 | 1,
                                        (g() & 1) != 0)};
         case 1:  // equal magnitudes, and within a few units
           return std::pair{
               x, Make((g() & 1) != 0, x.BiasedExponent() - 16383, x.significand + g() % 3)};
         case 2: {  // ratios near 2^-100, where atan q alone rounds as q, and near 2^-64
           const int below = (g() & 1) != 0 ? 100 : 64;
           return std::pair{x, Random(g, x.BiasedExponent() - 16383 - below - 4,
                                      x.BiasedExponent() - 16383 - below + 4)};
         }
         default:
           return std::pair{x, Random(g, -120, 120)};
       }
     },
     [](Extended80 x, Extended80 y, ControlWord w, Path p) {
       return x87::model::ArctangentOfRoundedRatio(y, x, w, p);
     }},
    {"fyl2x log first",
     [](std::mt19937_64& g) {
       const Extended80 y = (g() % 4) == 0 ? Random(g, -16445, 16383) : Random(g, -200, 200);
       switch (g() % 5) {
         case 0: {  // near 1, above and below
           const std::uint64_t offset = g() >> (1 + g() % 62);
           return std::pair{(g() & 1) != 0 ? Make(false, 0, Extended80::kIntegerBit | offset)
                                           : Make(false, -1, ~0ULL - offset),
                            y};
         }
         case 1:  // near sqrt(2) and the steps of 2^-7
           return std::pair{NearStep(g, 7, 64 + g() % 129, false), y};
         case 2: {  // a few units from a power of two
           const std::uint64_t offset = g() % 5;
           const int e = static_cast<int>(g() % 400) - 200;
           return std::pair{(g() & 1) != 0 ? Make(false, e, Extended80::kIntegerBit | offset)
                                           : Make(false, e, ~0ULL - offset),
                            y};
         }
         default:
           return std::pair{Random(g, -16445, 16383, true), y};
       }
     },
     [](Extended80 x, Extended80 y, ControlWord w, Path p) {
       return x87::model::YLog2XOfRoundedLog(y, x, w, p);
     }},
    {"fyl2xp1 log first",
     [](std::mt19937_64& g) {
       const Extended80 y = (g() % 4) == 0 ? Random(g, -16445, 16383) : Random(g, -200, 200);
       switch (g() % 4) {
         case 0:  // near 2^-15 and the steps of 2^-14
           return std::pair{NearStep(g, 14, 1 + g() % 4096, (g() & 1) != 0), y};
         case 1:  // tiny and denormal
           return std::pair{Random(g, -16445, -40), y};
         default:
           return std::pair{Random(g, -40, -1), y};
       }
     },
     [](Extended80 x, Extended80 y, ControlWord w, Path p) {
       return x87::model::YLog2XPlus1OfRoundedLog(y, x, w, p);
     }},
};

bool Same(const ExtendedResult& a, const ExtendedResult& b) {
  return a.value() == b.value() && a.flags == b.flags && a.roundedUp == b.roundedUp;
}

TEST(TranscendentalPaths, FastAgreesWithExact) {
  const long cases = Cases();
  ASSERT_GT(cases, 0) << "X87_PATH_CASES must be a positive count";
  for (const Instruction& op : kInstructions) {
    std::mt19937_64 g(0x5EEDULL);
    long undecided = 0, failures = 0;
    for (unsigned rounding = 0; rounding < 4; ++rounding) {
      const ControlWord word(static_cast<std::uint16_t>(0x037F | rounding << 10));
      for (long i = 0; i < cases && failures < 20; ++i) {
        const auto [x, y] = op.operands(g);
        const ExtendedResult exact = *op.run(x, y, word, Path::ExactOnly);
        const std::optional<ExtendedResult> fast = op.run(x, y, word, Path::FastOnly);
        const ExtendedResult both = *op.run(x, y, word, Path::FastFirst);
        undecided += fast ? 0 : 1;
        const bool agree = (!fast || Same(*fast, exact)) && Same(both, exact);
        failures += agree ? 0 : 1;
        EXPECT_TRUE(agree) << op.name << " x " << x << " y " << y << " rounding " << rounding
                           << ": exact " << exact.value() << " flags "
                           << static_cast<unsigned>(exact.flags.Bits()) << " C1 " << exact.roundedUp
                           << ", fast " << (fast ? fast->value() : Extended80{}) << " flags "
                           << (fast ? static_cast<unsigned>(fast->flags.Bits()) : 0U) << " C1 "
                           << (fast && fast->roundedUp);
      }
    }
    std::printf("%-12s %ld operands, the exact evaluation for %ld (%.4f %%)\n", op.name, 4 * cases,
                undecided, 100.0 * static_cast<double>(undecided) / static_cast<double>(4 * cases));
  }
}

}  // namespace
