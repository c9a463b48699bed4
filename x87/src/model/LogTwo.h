#pragma once

// What fyl2x and fyl2xp1 share: log2 by the series of atanh.
#include "model/Operand.h"
#include "model/Precise.h"

namespace x87::model {

// log2(1 + d) / d for -1/2 < d <= 1 (at d = 0 its limit 1 / ln 2):
// 2 atanh(s) / (d ln 2) with s = d / (2 + d), that is
// 2 A / ((2 + d) ln 2), A the sum of s^2n / (2n + 1). Relative to d, so that
// a tiny d keeps its precision.
template <int W>
Fixed<W> Log2Ratio(const Fixed<W>& d) {
  const Fixed<W> denominator = Fixed<W>::Integer(2) + d;
  const Fixed<W> s = d / denominator;
  // |d| <= 1 keeps s^2 <= 1/9.
  static const PowerSeries<W> series(
      3, [](int n) { return Fixed<W>::Integer(1).Over(static_cast<std::uint64_t>(2 * n + 1)); });
  return series(s * s).Times(2) / (denominator * Ln2<W>());
}

// log2(n * 2^exponent) for n > 0: n scaled to t in [sqrt(2)/2, sqrt(2)),
// so that log2 t = d * Log2Ratio(d) with d = t - 1 exact.
template <int W>
Fixed<W> Log2Of(Uint128 n, int exponent) {
  const int bits = 128 - n.CountLeadingZeros();
  const Uint128 top = n.ShiftLeft(128 - bits);
  // sqrt(2) * 2^63 = B504F333F9DE6484.59...
  const bool halve = top.hi >= 0xB504F333F9DE6485ULL;
  const int scale = bits - 1 + (halve ? 1 : 0);
  const Fixed<W> d = Fixed<W>::FromScaled(n, -scale) - Fixed<W>::Integer(1);
  return Fixed<W>::Integer(exponent + scale) + d * Log2Ratio(d);
}

// y k for x = 2^k, k != 0: exact, yet with PE, as the processor gives it
// (and so UE where it is tiny).
inline ExtendedResult PowerOfTwoLog(const Operand& uy, int k, RoundingControl rounding,
                                    X87Flags flags) {
  const Uint128 product = MultiplyWide(uy.significand, static_cast<std::uint64_t>(k < 0 ? -k : k));
  const int shift = product.CountLeadingZeros();
  ExtendedResult r = RoundAndPack(uy.sign != (k < 0), uy.exponent + 64 - shift,
                                  product.ShiftLeft(shift), false, 64, rounding, flags);
  r.flags = r.flags | X87Flag::Precision;
  if (r.value().BiasedExponent() == 0) r.flags = r.flags | X87Flag::Underflow;
  return r;
}

}  // namespace x87::model
