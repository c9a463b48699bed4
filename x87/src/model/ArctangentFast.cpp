// The fast evaluation of fpatan's angle: a table of atan(i/2^9) leaves
// |w| <= 2^-10 to a short series, on 128-bit fixed-point numbers.
#include "model/ArctangentFast.h"

#include "model/Fixed128.h"
#include "model/Precise.h"

namespace x87::model {

namespace {

namespace f = fixed128;

constexpr int kStepBits = 9;

struct ArctangentTable {
  Uint128 angle[(1 << kStepBits) + 1];  // atan(i/2^9), Q126
  Uint128 quarterPi;                    // Q125
};

const ArctangentTable& Arctangents() {
  static const ArctangentTable table = [] {
    ArctangentTable t;
    for (int i = 0; i <= 1 << kStepBits; ++i) {
      // atan c = c A(c^2) to 1/2; above, pi/4 + atan((c - 1)/(c + 1)).
      const Fixed<4> c = Fixed<4>::FromScaled({0, static_cast<std::uint64_t>(i)}, -kStepBits);
      Fixed<4> angle = c * ArctangentRatio(c * c);
      if (2 * i > 1 << kStepBits) {
        const Fixed<4> one = Fixed<4>::Integer(1);
        const Fixed<4> u = (c - one) / (c + one);
        angle = Pi<4>().ShiftRight(2) + u * ArctangentRatio(u * u);
      }
      t.angle[i] = f::FromFixed(angle, 126);
    }
    t.quarterPi = f::FromFixed(Pi<4>().ShiftRight(2), 125);
    return t;
  }();
  return table;
}

// (-1)^n / (2n + 1), Q127.
template <std::uint64_t n>
constexpr Uint128 kSeriesCoefficient = n % 2 == 0 ? f::Reciprocal(2 * n + 1, 127)
                                                  : f::Negate(f::Reciprocal(2 * n + 1, 127));

// atan(w)/w, Q126, for |w| <= 2^-10 (z = w^2 Q127): 1 + z B(z) to z^5/11;
// the terms beyond are below 2^-123, the products and coefficients a few
// units: within 2 units.
Uint128 FastArctangentRatio(Uint128 z) {
  Uint128 h = kSeriesCoefficient<5>;
  h = kSeriesCoefficient<4> + f::Multiply<127>(z, h);
  h = kSeriesCoefficient<3> + f::Multiply<127>(z, h);
  h = kSeriesCoefficient<2> + f::Multiply<127>(z, h);
  h = kSeriesCoefficient<1> + f::Multiply<127>(z, h);
  return Uint128{0, 1}.ShiftLeft(126) + f::Multiply<128>(z, h);
}

}  // namespace

// q = rho 2^shift, rho Q126 (a unit off at most), q Q127 (3 units). i = round(q 2^9), c = i/2^9: atan q = atan c + atan w with
// w = (q - c)/(1 + q c), |w| <= 2^-10, by a 64-bit reciprocal of 1 + q c
// and one step of Newton's (within 4 units Q127). For i = 0 alone in its
// quadrant, rho times the ratio at q relative to q (6 units Q126);
// otherwise the angle, above 2^-10, within 6 units Q126, and placed in its
// quadrant above pi/4, Q125, within 6 units.
ExtendedResult FastAngle(bool negative, Uint128 rho, int shift, Placement place,
                         RoundingControl rounding, bool& decided) {
  const ArctangentTable& table = Arctangents();
  std::uint64_t remainder = 0;
  // q Q127: rho 2^(shift + 1), shift <= 0.
  const Uint128 value = shift == 0 ? rho.ShiftLeft(1) : rho.ShiftRight(-shift - 1);
  const std::uint64_t i =
      (value + Uint128{0, 1}.ShiftLeft(126 - kStepBits)).ShiftRight(127 - kStepBits).lo;
  if (i == 0 && place.quarters == 0) {
    const Uint128 ratio = FastArctangentRatio(f::MultiplyShifted<127>(value, value));
    return f::RoundFast(negative,
                        f::Approximate(f::MultiplyShifted<126>(rho, ratio), shift - 126, 3),
                        rounding, decided);
  }
  Uint128 w = value;  // at i = 0, w = q
  if (i != 0) {
    const Uint128 numerator = value - Uint128{0, i}.ShiftLeft(127 - kStepBits);  // Q127
    // 1 + q c, Q126: q i / 2^9 is Q127 i, shifted by 10.
    const Uint128 qi = f::MultiplyShifted<10>(value, Uint128{0, i});
    const Uint128 denominator = Uint128{0, 1}.ShiftLeft(126) + qi;
    // 2^125 / (its top 62 bits): 1/(1 + q c), Q63, to 2^-61.
    const std::uint64_t reciprocal =
        DivideWide({1ULL << 61, 0}, denominator.ShiftRight(64).lo, remainder);
    const Uint128 r{0, reciprocal};
    const Uint128 first = f::Multiply<63>(numerator, r);
    const Uint128 residual = numerator - f::Multiply<126>(denominator, first);
    w = first + f::Multiply<63>(residual, r);
  }
  const Uint128 ratio = FastArctangentRatio(f::Multiply<127>(w, w));
  const Uint128 angle = table.angle[i] + f::Multiply<127>(w, ratio);  // Q126
  if (place.quarters == 0)
    return f::RoundFast(negative, f::Approximate(angle, -126, 3), rounding, decided);
  // quarters is 2 or 4 here.
  const Uint128 base = table.quarterPi.ShiftLeft(place.quarters / 2);
  const Uint128 half = f::ShiftRightSigned(angle, 1);
  return f::RoundFast(negative, f::Approximate(place.subtract ? base - half : base + half, -125, 3),
                      rounding, decided);
}


}  // namespace x87::model
