#include "model/PiReduction.h"

namespace x87::model {

namespace {
bool Below(Uint128 signedValue) { return (signedValue.hi >> 63) != 0; }
}  // namespace

Reduced ReduceByP66(std::uint64_t significand, int exponent) {
  // Below 1/2 the nearest multiple is 0 and x is its own remainder.
  if (exponent < -1) return {false, {0, significand}, exponent - 63, 0};
  // x in units of 2^-65: below 2^128, for exponents to 62.
  const Uint128 n = Uint128{0, significand}.ShiftLeft(exponent + 2);
  // The quotient by the upper 64 bits of P66/2 (2^-2 kP66Half, less its
  // last two bits) is within a few units of the true one; the exact
  // remainder, kept in wrapping two's complement, settles it.
  constexpr std::uint64_t kTop = 0xC90FDAA22168C234;
  std::uint64_t unused = 0;
  std::uint64_t k = DivideWide(n.ShiftRight(2), kTop, unused);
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
