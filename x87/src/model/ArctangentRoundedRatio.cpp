#include "model/ArctangentRoundedRatio.h"

#include <optional>

#include "model/ArctangentFast.h"
#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Transcendental.h"
#include "model/TranscendentalPaths.h"

namespace x87::model {

namespace {

constexpr int kRatioBits = 68;
// Below 2^-100 the angle atan q is q but for less than the rounding sees.
constexpr int kRatioFrom = -100;
// Below 2^-63, atan q = q - q^3/3 + ... is below q by less than a 2^-127th
// of q: beside the 68-bit ratio, which the fast evaluation's 128 bits
// cannot tell from it.
constexpr int kBesideRatioBelow = -63;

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
    angle = quarter + u * ArctangentRatio(u * u);
  } else if (quarters == 0) {
    return RoundIfDecided(negative, Whole(ratio * ArctangentRatio(q * q), shift), rounding,
                          force);
  } else {
    angle = q * ArctangentRatio(q * q);
  }
  const Fixed<W> base = quarter.Times(static_cast<std::uint64_t>(quarters));
  return RoundIfDecided(negative, Whole(subtract ? base - angle : base + angle, 0), rounding,
                        force);
}

// A value below q = s 2^(exponent - 127) (s with bit 127 set) by less
// than s's last bit, rounded: s less one and a sticky bit.
ExtendedResult BelowRatio(bool negative, int exponent, Uint128 s, RoundingControl rounding) {
  s = s - Uint128{0, 1};
  if (!s.Bit(127)) {  // below a power of two: one bit lower
    s = s.ShiftLeft(1);
    --exponent;
  }
  return RoundAndPack(negative, exponent, s, true, 64, rounding, X87Flag::Precision);
}

// The exact evaluation, out of line: its wide numbers stay off the fast
// path's stack.
[[gnu::noinline]] ExtendedResult ExactAngleOf(bool negative, const Ratio& ratio, int shift,
                                              Placement place, RoundingControl rounding) {
  return FirstDecided([&](auto width, bool force) {
    return AngleOf<decltype(width)::value>(negative, ratio.significand, shift, place.quarters,
                                           place.subtract, rounding, force);
  });
}

}  // namespace

std::optional<ExtendedResult> ArctangentOfRoundedRatio(Extended80 y, Extended80 x,
                                                       ControlWord word, Path path) {
  const Operand ux = Classify(x), uy = Classify(y);
  if (!ux.IsFinite() || !uy.IsFinite()) return Arctangent(y, x, word, 0, path);
  const bool swapped =
      uy.exponent > ux.exponent || (uy.exponent == ux.exponent && uy.significand > ux.significand);
  const Operand& smaller = swapped ? ux : uy;
  const Operand& larger = swapped ? uy : ux;
  const Ratio ratio = RoundedRatio(smaller.significand, larger.significand);
  // q = ratio.significand * 2^(ratio.exponent + smaller.exponent - larger.exponent)
  const int shift = ratio.exponent + (kRatioBits - 1) + smaller.exponent - larger.exponent;
  // x > 0: atan q or pi/2 - atan q; x < 0: pi - atan q or pi/2 + atan q.
  const Placement place =
      !ux.sign ? Placement{swapped ? 2 : 0, swapped} : Placement{swapped ? 2 : 4, !swapped};
  if (place.quarters == 0 && shift < kRatioFrom) return Arctangent(y, x, word, 0, path);
  const RoundingControl rounding = word.Rounding();
  const X87Flags denormal = ux.kind == OperandClass::Denormal || uy.kind == OperandClass::Denormal
                                ? X87Flags(X87Flag::Denormal)
                                : X87Flags();
  if (path != Path::ExactOnly && place.quarters == 0 && shift < kBesideRatioBelow) {
    ExtendedResult r =
        BelowRatio(uy.sign, shift, ratio.significand.ShiftLeft(128 - kRatioBits), rounding);
    r.flags = r.flags | denormal;
    return r;
  }
  if (path != Path::ExactOnly) {
    // The ratio as Q126, exactly.
    bool decided = false;
    ExtendedResult r = FastAngle(uy.sign, ratio.significand.ShiftLeft(126 - (kRatioBits - 1)),
                                 shift, place, rounding, decided);
    if (decided) {
      r.flags = r.flags | denormal;
      return r;
    }
    if (path == Path::FastOnly) return std::nullopt;
  }
  ExtendedResult r = ExactAngleOf(uy.sign, ratio, shift, place, rounding);
  r.flags = r.flags | denormal;
  return r;
}

ExtendedResult ArctangentOfRoundedRatio(Extended80 y, Extended80 x, ControlWord word) {
  return *ArctangentOfRoundedRatio(y, x, word, Path::FastFirst);
}

}  // namespace x87::model
