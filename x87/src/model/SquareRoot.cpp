// Square root: the 64-bit integer root of a 128-bit radicand, with the
// remainder deciding the round bit and the sticky bits; rounded once.
#include <array>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// For the upper 8 bits i of a word (64 to 255), the least integer at least
// sqrt((i + 1) * 2^56): a root from above of any word with those bits.
constexpr std::array<std::uint64_t, 256> kRootSeeds = [] {
  std::array<std::uint64_t, 256> seeds{};
  for (std::uint64_t i = 64; i < 256; ++i) {
    if (i == 255) {
      seeds[i] = 1ULL << 32;  // sqrt(2^64)
      continue;
    }
    const std::uint64_t target = (i + 1) << 56;
    std::uint64_t low = 0, high = 1ULL << 32;  // high * high >= target
    while (high - low > 1) {
      const std::uint64_t middle = low + (high - low) / 2;
      (middle * middle >= target ? high : low) = middle;
    }
    seeds[i] = high;
  }
  return seeds;
}();

// Newton's step for the integer root from above, which never goes below
// floor(sqrt(n)) and stops there: x, while (x + n / x) / 2 still falls.
std::uint64_t RootOfWord(std::uint64_t word) {
  std::uint64_t x = kRootSeeds[word >> 56];
  for (;;) {
    const std::uint64_t next = (x + word / x) / 2;
    if (next >= x) return x;
    x = next;
  }
}

// floor(sqrt(radicand)) for a radicand in [2^126, 2^128): the root of the
// upper word (32 bits) gives a start from above, and Newton's steps on the
// whole radicand, one 128-by-64 division each, take it the rest of the way.
std::uint64_t IntegerRoot(Uint128 radicand) {
  const std::uint64_t upper = RootOfWord(radicand.hi);
  // sqrt(radicand) < (upper + 1) * 2^32; at 2^64 the largest word is as good.
  std::uint64_t x = upper == 0xFFFFFFFFULL ? ~0ULL : (upper + 1) << 32;
  for (;;) {
    // An upper word of at least x makes x no more than the root, so it is
    // the root; below it the quotient fits 64 bits.
    if (radicand.hi >= x) return x;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = DivideWide(radicand, x, remainder);
    const std::uint64_t next = (x >> 1) + (quotient >> 1) + (x & quotient & 1U);
    if (next >= x) return x;
    x = next;
  }
}

}  // namespace

ExtendedResult SquareRoot(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Zero) return {x, {}};
  if (ux.sign) return {kIndefinite, X87Flag::Invalid};
  if (ux.kind == OperandClass::Infinity) return {x, {}};
  X87Flags flags;
  if (ux.kind == OperandClass::Denormal) flags = X87Flag::Denormal;

  // x = significand * 2^k; shift the significand up by 63 or 64 to make the
  // remaining power of two even, so that it halves exactly.
  const int k = ux.exponent - 63;
  const int shift = (k & 1) != 0 ? 63 : 64;
  const Uint128 radicand = Uint128{0, ux.significand}.ShiftLeft(shift);
  const std::uint64_t root = IntegerRoot(radicand);
  // radicand - root^2 is at most 2 root; above root, the root's next bit is
  // set. The exact root is never halfway: an integer and a half squared is
  // no integer.
  const Uint128 remainder = radicand - MultiplyWide(root, root);
  const bool roundBit = Uint128{0, root} < remainder;
  return RoundAndPack(false, 63 + (k - shift) / 2, Uint128{root, roundBit ? 1ULL << 63 : 0},
                      !remainder.IsZero(), SignificandBits(word.Precision()), word.Rounding(),
                      flags);
}

}  // namespace x87::model
