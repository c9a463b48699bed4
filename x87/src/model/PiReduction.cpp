#include "model/PiReduction.h"

#include "model/Fraction128.h"

namespace x87::model {

namespace {
bool Below(Uint128 signedValue) { return (signedValue.hi >> 63) != 0; }

// floor(2^192 / kP66Half), below 2^127, by long division a bit at a time.
constexpr Uint128 InverseOfHalfP66() {
  Uint128 quotient, remainder;
  for (int bit = 192; bit >= 0; --bit) {
    remainder = remainder.ShiftLeft(1) + Uint128{0, bit == 192 ? 1U : 0U};
    quotient = quotient.ShiftLeft(1);
    if (!(remainder < kP66Half)) {
      remainder = remainder - kP66Half;
      quotient = quotient + Uint128{0, 1};
    }
  }
  return quotient;
}
constexpr Uint128 kInverseOfHalfP66 = InverseOfHalfP66();
}  // namespace

Reduced ReduceByP66(std::uint64_t significand, int exponent) {
  // Below 1/2 the nearest multiple is 0 and x is its own remainder.
  if (exponent < -1) return {false, {0, significand}, exponent - 63, 0};
  // x in units of 2^-65: below 2^128, for exponents to 62.
  const Uint128 n = Uint128{0, significand}.ShiftLeft(exponent + 2);
  // n / (P66/2) as 64 integer and 64 fraction bits, by the inverse: short
  // of the true one by less than 2^-61, so that k is the nearest integer
  // but where n lies within that of a midpoint; the exact remainder, kept
  // in wrapping two's complement, settles it.
  constexpr std::uint64_t kTop = 0xC90FDAA22168C234;  // kP66Half / 4, cut
  const Uint128 quotient = MultiplyHigh(n, kInverseOfHalfP66);
  std::uint64_t k = quotient.hi + (quotient.lo >> 63);
  const auto times = [](std::uint64_t q) {
    return MultiplyWide(q, kTop).ShiftLeft(2) + MultiplyWide(q, 3);
  };
  Uint128 r = n - times(k);
  // Nearest: -P66/4 < r < P66/4 (never equal: P66 has 66 significant bits).
  const Uint128 twice = kP66Half;
  while (!Below(r) && !(Uint128{r.hi << 1 | r.lo >> 63, r.lo << 1} < twice)) {
    r = r - kP66Half;
    ++k;
  }
  while (Below(r) && !(Uint128{0, 0} - Uint128{r.hi << 1 | r.lo >> 63, r.lo << 1} < twice)) {
    r = r + kP66Half;
    --k;
  }
  const bool negative = Below(r);
  return {negative, negative ? Uint128{0, 0} - r : r, -65, static_cast<unsigned>(k & 3U)};
}

}  // namespace x87::model
