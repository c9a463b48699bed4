#include "model/ArctangentRoundedRatio.h"

#include <optional>

#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Transcendental.h"

namespace x87::model {

namespace {

constexpr int kRatioBits = 68;
// Below 2^-100 the angle atan q is q but for less than the rounding sees.
constexpr int kRatioFrom = -100;

// smaller / larger significands (each with bit 63 set), rounded to nearest
// at 68 bits: significand (bit 67 its top) * 2^exponent, for exponent
// difference 0; from their exact 128-bit quotient and remainder.
struct Ratio {
  Uint128 significand;
  int exponent;
};
Ratio RoundedRatio(std::uint64_t smaller, std::uint64_t larger) {
  std::uint64_t remainder = 0;
  // smaller 2^127 / larger, in [2^126, 2^128).
  const std::uint64_t high = DivideWide({smaller >> 1, smaller << 63}, larger, remainder);
  const std::uint64_t low = DivideWide({remainder, 0}, larger, remainder);
  const Uint128 quotient{high, low};
  const int drop = quotient.Bit(127) ? 128 - kRatioBits : 127 - kRatioBits;
  Uint128 significand = quotient.ShiftRight(drop);
  const Uint128 rest = quotient - significand.ShiftLeft(drop);
  const Uint128 half = Uint128{0, 1}.ShiftLeft(drop - 1);
  const bool above = half < rest || (rest == half && remainder != 0);
  const bool tie = rest == half && remainder == 0;
  int exponent = drop - 127;
  if (above || (tie && significand.Bit(0))) {
    significand = significand + Uint128{0, 1};
    if (significand.Bit(kRatioBits)) {
      significand = significand.ShiftRight(1);
      ++exponent;
    }
  }
  return {significand, exponent};
}

// The sum of (-1)^n z^n / (2n + 1): atan(q) / q at z = q^2 < 1/4.
template <int W>
Fixed<W> ArctangentOverQ(const Fixed<W>& z) {
  static const PowerSeries<W> series(2, [](int n) {
    const Fixed<W> c = Fixed<W>::Integer(1).Over(static_cast<std::uint64_t>(2 * n + 1));
    return n % 2 == 0 ? c : -c;
  });
  return series(z);
}

// The angle (quarters * pi/4) +- atan(q), q = ratio * 2^shift, ratio in
// [1, 2) exact, shift <= 0: above 0.4375 by pi/4 + atan((q - 1) / (q + 1)).
template <int W>
std::optional<ExtendedResult> AngleOf(bool negative, Uint128 ratio68, int shift, int quarters,
                                      bool subtract, RoundingControl rounding, bool force) {
  const Fixed<W> ratio = Fixed<W>::FromScaled(ratio68, -(kRatioBits - 1));
  const Fixed<W> q = ratio.ShiftRight(-shift);
  const Fixed<W> quarter = Pi<W>().ShiftRight(2);
  Fixed<W> angle;
  if (!(q < Fixed<W>::FromScaled({0, 7}, -4))) {
    const Fixed<W> one = Fixed<W>::Integer(1);
    const Fixed<W> u = (q - one) / (q + one);
    angle = quarter + u * ArctangentOverQ(u * u);
  } else if (quarters == 0) {
    return RoundIfDecided(negative, Whole(ratio * ArctangentOverQ(q * q), shift), rounding,
                          force);
  } else {
    angle = q * ArctangentOverQ(q * q);
  }
  const Fixed<W> base = quarter.Times(static_cast<std::uint64_t>(quarters));
  return RoundIfDecided(negative, Whole(subtract ? base - angle : base + angle, 0), rounding,
                        force);
}

}  // namespace

ExtendedResult ArctangentOfRoundedRatio(Extended80 y, Extended80 x, ControlWord word) {
  const Operand ux = Classify(x), uy = Classify(y);
  if (!ux.IsFinite() || !uy.IsFinite()) return Arctangent(y, x, word);
  const bool swapped =
      uy.exponent > ux.exponent || (uy.exponent == ux.exponent && uy.significand > ux.significand);
  const Operand& smaller = swapped ? ux : uy;
  const Operand& larger = swapped ? uy : ux;
  const Ratio ratio = RoundedRatio(smaller.significand, larger.significand);
  // q = ratio.significand * 2^(ratio.exponent + smaller.exponent - larger.exponent)
  const int shift = ratio.exponent + (kRatioBits - 1) + smaller.exponent - larger.exponent;
  // x > 0: atan q or pi/2 - atan q; x < 0: pi - atan q or pi/2 + atan q.
  const int quarters = !ux.sign ? (swapped ? 2 : 0) : (swapped ? 2 : 4);
  const bool subtract = !ux.sign ? swapped : !swapped;
  if (quarters == 0 && shift < kRatioFrom) return Arctangent(y, x, word);
  const RoundingControl rounding = word.Rounding();
  ExtendedResult r = FirstDecided([&](auto width, bool force) {
    return AngleOf<decltype(width)::value>(uy.sign, ratio.significand, shift, quarters, subtract,
                                           rounding, force);
  });
  if (ux.kind == OperandClass::Denormal || uy.kind == OperandClass::Denormal)
    r.flags = r.flags | X87Flag::Denormal;
  return r;
}

}  // namespace x87::model
