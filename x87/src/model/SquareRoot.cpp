// Square root: the root of a 128-bit radicand to 52 bits below its integer
// part, by Newton's method in integers, rounded once; where those bits cannot
// decide, the exact integer root and its remainder do.
#include <array>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// For the upper 8 bits i of a radicand's upper word m (64 to 255), the
// reciprocal root of m / 2^64 at the two ends of i's interval, in units of
// 2^-30: a line between them is good to 14 bits inside it.
struct RootSeed {
  std::uint32_t start;  // at i / 256
  std::uint32_t fall;   // from i / 256 to (i + 1) / 256
};
constexpr std::uint64_t ReciprocalRoot30(std::uint64_t i) {
  // The least root at least sqrt(2^60 * 256 / i), for i from 64 to 256.
  const std::uint64_t target = (1ULL << 60) / i * 256;
  std::uint64_t low = 0, high = 1ULL << 32;
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    (middle * middle >= target ? high : low) = middle;
  }
  return high;
}
constexpr std::array<RootSeed, 256> kReciprocalRootSeeds = [] {
  std::array<RootSeed, 256> seeds{};
  for (std::uint64_t i = 64; i < 256; ++i) {
    const std::uint64_t start = ReciprocalRoot30(i), end = ReciprocalRoot30(i + 1);
    seeds[i] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(start - end)};
  }
  return seeds;
}();

std::uint64_t High(std::uint64_t a, std::uint64_t b) { return MultiplyWide(a, b).hi; }

// `magnitude` added when `negative` is false, subtracted when true, with no
// branch on it: the sign of a Newton correction is a coin toss.
std::uint64_t AddSigned(std::uint64_t x, std::uint64_t magnitude, bool negative) {
  const std::uint64_t minus = Where(negative);
  return x + ((magnitude ^ minus) - minus);
}

// A reciprocal root r of a radicand's upper word m (as m / 2^64, in
// [1/4, 1)), in units of 2^-61, good to about 53 bits: the table's line,
// refined by two of Newton's steps r += r (1 - m r^2) / 2, each doubling
// its bits.
std::uint64_t ReciprocalRoot(std::uint64_t m) {
  constexpr std::uint64_t kOne = 1ULL << 58;  // 1 in the units of m r^2
  const RootSeed seed = kReciprocalRootSeeds[m >> 56];
  // The fall times the place inside the interval (the next 24 bits).
  const std::uint64_t inside = (m >> 32) & 0xFFFFFF;
  std::uint64_t r = (static_cast<std::uint64_t>(seed.start) << 31) -
                    ((static_cast<std::uint64_t>(seed.fall) * inside) << 7);
  for (int step = 0; step < 2; ++step) {
    const std::uint64_t product = High(m, High(r, r));  // m r^2, in units of 2^-58
    const bool over = product > kOne;
    const std::uint64_t error = over ? product - kOne : kOne - product;
    const Uint128 correction = MultiplyWide(r, error);  // r |1 - m r^2|, in units of 2^-119
    r = AddSigned(r, correction.hi << 5 | correction.lo >> 59, over);
  }
  return r;
}

// sqrt(radicand) = m r 2^3, within a few hundred units; at 2^64 the largest
// word is as good.
std::uint64_t RootEstimate(std::uint64_t m, std::uint64_t r) {
  const Uint128 estimate = MultiplyWide(m, r);
  return estimate.hi >> 61 != 0 ? ~0ULL : estimate.hi << 3 | estimate.lo >> 61;
}

// One Newton step on the root, root += (radicand - root^2) / (2 root),
// 1 / (2 root) being r / 2^126: the step in units of 2^-52 (the
// difference is below 2^74, and its last 10 bits do not count), and whether
// it is downwards.
struct RootStep {
  std::uint64_t step;
  bool down;
};
RootStep NewtonStep(Uint128 radicand, std::uint64_t root, std::uint64_t r) {
  const Uint128 square = MultiplyWide(root, root);
  const bool down = radicand < square;
  const Uint128 difference = down ? square - radicand : radicand - square;
  return {High(difference.ShiftRight(10).lo, r), down};
}

// floor(sqrt(radicand)) for a radicand in [2^126, 2^128), with the
// remainder, from the Newton step taken from `estimate`: its integer part,
// the last unit or two settled against the radicand.
struct Root {
  std::uint64_t root;
  Uint128 remainder;  // radicand - root^2, at most 2 root
};
[[gnu::noinline]] Root IntegerRoot(Uint128 radicand, std::uint64_t estimate, RootStep step) {
  // The step lands a unit above the root but for one in fifty, so a unit
  // less is the root but for those, which the radicand settles: below it,
  // (root + 1)^2 <= radicand while radicand - root^2 > 2 root.
  std::uint64_t root = AddSigned(estimate, step.step >> 52, step.down) - 1;
  Uint128 square = MultiplyWide(root, root);
  while (radicand < square) {
    --root;
    square = MultiplyWide(root, root);
  }
  while (Uint128{root >> 63, root << 1} < radicand - square) {
    ++root;
    square = MultiplyWide(root, root);
  }
  return {root, radicand - square};
}

// The root of significand * 2^(exponent - 63), rounded once.
ExtendedResult RootOf(std::uint64_t significand, int exponent, ControlWord word, X87Flags flags) {
  // x = significand * 2^k; shift the significand up by 63 or 64 to make the
  // remaining power of two even, so that it halves exactly.
  const int k = exponent - 63;
  const int shift = (k & 1) != 0 ? 63 : 64;
  const int rootExponent = 63 + (k - shift) / 2;
  const int bits = SignificandBits(word.Precision());
  const Uint128 radicand = Uint128{0, significand}.ShiftLeft(shift);
  // The Newton step, to 52 bits below the root's last place, is within a
  // unit or two of the last of those bits (the margin below allows 2^24
  // times as much). The exact root is never an integer and a half (its
  // square is no integer) and is an integer only for a square radicand; so
  // unless the step lands near a multiple of half a unit, its integer part
  // is the root's, and its fraction gives the round bit and, with a sticky
  // bit, the rest, at any precision. Near one, the exact root decides.
  const std::uint64_t r = ReciprocalRoot(radicand.hi);
  const std::uint64_t estimate = RootEstimate(radicand.hi, r);
  const RootStep step = NewtonStep(radicand, estimate, r);
  const Uint128 base{estimate >> 12, estimate << 52};
  const Uint128 root52 = step.down ? base - Uint128{0, step.step} : base + Uint128{0, step.step};
  constexpr std::uint64_t kFraction = (1ULL << 52) - 1;
  constexpr std::uint64_t kHalfUnit = 1ULL << 51, kMargin = 1ULL << 28;
  if (((root52.lo + kMargin) & (kHalfUnit - 1)) >= 2 * kMargin) [[likely]]
    return RoundAndPack(false, rootExponent,
                        Uint128{root52.hi << 12 | root52.lo >> 52, (root52.lo & kFraction) << 12},
                        true, bits, word.Rounding(), flags);
  const auto [root, remainder] = IntegerRoot(radicand, estimate, step);
  // The remainder is at most 2 root; above root, the root's next bit is set.
  const bool roundBit = Uint128{0, root} < remainder;
  return RoundAndPack(false, rootExponent, Uint128{root, roundBit ? 1ULL << 63 : 0},
                      !remainder.IsZero(), bits, word.Rounding(), flags);
}

// NaNs, infinities and unsupported encodings, told apart by masks: minus
// infinity is invalid, plus infinity its own root.
[[gnu::noinline]] ExtendedResult RootNotFinite(Extended80 x) {
  const Rejection rejection = Rejected(x, TraitsOf(x));
  const std::uint64_t invalid = ~rejection.applies & Where(x.Negative());
  return {Choose(rejection.applies, rejection.value, Choose(invalid, kIndefinite, x)),
          FlagIf((rejection.invalid | invalid) != 0, X87Flag::Invalid)};
}

// Every class of operand.
[[gnu::noinline]] ExtendedResult RootAnyClass(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Zero) return {x, {}};
  if (ux.sign) return {kIndefinite, X87Flag::Invalid};
  if (ux.kind == OperandClass::Infinity) return {x, {}};
  return RootOf(ux.significand, ux.exponent, word,
                ux.kind == OperandClass::Denormal ? X87Flags(X87Flag::Denormal) : X87Flags());
}

}  // namespace

// A positive normal, the common case, needs no classification.
ExtendedResult SquareRoot(Extended80 x, ControlWord word) {
  if (NotFinite(x)) [[unlikely]]
    return RootNotFinite(x);
  if (!IsNormal(x) || x.Negative()) [[unlikely]]
    return RootAnyClass(x, word);
  return RootOf(x.significand, x.BiasedExponent() - Extended80::kBias, word, {});
}

}  // namespace x87::model
