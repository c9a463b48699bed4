// atan2(y, x) (fpatan): the arctangent of the smaller magnitude over the
// larger, by its series (past tan(pi/8) after the step to pi/4), then put
// in its quadrant. First fast on 128-bit fixed-point numbers with an error
// bound (a table of atan(i/2^9) leaves |w| <= 2^-10 to the series), exactly
// where that does not decide the rounding.
#include "model/Fixed128.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Transcendental.h"
#include "model/TranscendentalPaths.h"

namespace x87::model {

namespace {

// Below 2^-100 the arctangent of q is q but for less than its rational
// tail can hide (q^3 / 3 against a remainder over a 64-bit divisor).
constexpr int kBesideExactBelow = -100;

// The sum of (-1)^n z^n / (2n + 1): atan(q) / q at z = q^2 < 1/4.
template <int W>
Fixed<W> ArctangentRatio(const Fixed<W>& z) {
  static const PowerSeries<W> series(2, [](int n) {
    const Fixed<W> c = Fixed<W>::Integer(1).Over(static_cast<std::uint64_t>(2 * n + 1));
    return n % 2 == 0 ? c : -c;
  });
  return series(z);
}

// The magnitudes: the smaller over the larger is ratio * 2^shift, ratio in
// (1/2, 2), shift <= 0.
struct Quotient {
  const Operand& smaller;
  const Operand& larger;
  bool swapped;  // |y| > |x|
  int shift;
};

// How many quarters of pi a quadrant's value adds or takes from atan(q):
// the angle is (quarters * pi/4) + sign * atan(q).
struct Placement {
  int quarters;
  bool subtract;
};

template <int W>
std::optional<ExtendedResult> AngleOf(bool negative, const Quotient& q, Placement place,
                                      RoundingControl rounding, bool force) {
  const Fixed<W> ratio = Fixed<W>::FromScaled({0, q.smaller.significand}, -63) /
                         Fixed<W>::FromScaled({0, q.larger.significand}, -63);
  const Fixed<W> quarter = Pi<W>().ShiftRight(2);
  const Fixed<W> value = ratio.ShiftRight(-q.shift);
  // tan(pi/8) = 0.4142...: above 0.4375, atan q = pi/4 + atan((q - 1) / (q + 1)).
  const bool stepped = !(value < Fixed<W>::FromScaled({0, 7}, -4));
  Fixed<W> angle;
  if (stepped) {
    const Fixed<W> one = Fixed<W>::Integer(1);
    const Fixed<W> u = (value - one) / (value + one);
    angle = quarter + u * ArctangentRatio(u * u);
  } else if (place.quarters == 0) {
    // atan q alone, relative to q: ratio * atan(q)/q * 2^shift.
    return RoundIfDecided(negative, Whole(ratio * ArctangentRatio(value * value), q.shift),
                          rounding, force);
  } else {
    angle = value * ArctangentRatio(value * value);
  }
  const Fixed<W> base = quarter.Times(static_cast<std::uint64_t>(place.quarters));
  return RoundIfDecided(negative, Whole(place.subtract ? base - angle : base + angle, 0), rounding,
                        force);
}

// quarters * pi/4, rounded.
ExtendedResult QuartersOfPi(bool negative, int quarters, RoundingControl rounding, X87Flags flags) {
  ExtendedResult r = FirstDecided([&](auto width, bool force) {
    constexpr int W = decltype(width)::value;
    return RoundIfDecided(
        negative, Whole(Pi<W>().ShiftRight(2).Times(static_cast<std::uint64_t>(quarters)), 0),
        rounding, force);
  });
  r.flags = r.flags | flags;
  return r;
}

// q - (less than a 2^-64th of q's last bit), q = smaller / larger exactly:
// its 128-bit quotient, one less where the division is exact.
ExtendedResult BesideQuotient(bool negative, const Quotient& q, RoundingControl rounding) {
  std::uint64_t remainder = 0;
  const std::uint64_t m = q.smaller.significand, d = q.larger.significand;
  const std::uint64_t high = DivideWide({m >> 1, m << 63}, d, remainder);
  const std::uint64_t low = DivideWide({remainder, 0}, d, remainder);
  Uint128 quotient{high, low};  // m 2^127 / d, in [2^126, 2^128)
  int exponent = q.shift;
  if (!quotient.Bit(127)) {
    const bool bit = remainder >= d - remainder;  // 2 remainder >= d
    remainder = bit ? remainder - (d - remainder) : 2 * remainder;
    quotient = quotient.ShiftLeft(1) + Uint128{0, bit ? 1U : 0U};
    --exponent;
  }
  if (remainder == 0) {
    quotient = quotient - Uint128{0, 1};
    if (!quotient.Bit(127)) {  // below a power of two: one bit lower
      quotient = quotient.ShiftLeft(1);
      --exponent;
    }
  }
  return RoundAndPack(negative, exponent, quotient, true, 64, rounding, X87Flag::Precision);
}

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

// q = smaller/larger = rho 2^shift, rho to 128 bits (Q126, a unit off), q
// Q127 (3 units). i = round(q 2^9), c = i/2^9: atan q = atan c + atan w with
// w = (q - c)/(1 + q c), |w| <= 2^-10, by a 64-bit reciprocal of 1 + q c
// and one step of Newton's (within 4 units Q127). For i = 0 alone in its
// quadrant, rho times the ratio at q relative to q (6 units Q126);
// otherwise the angle, above 2^-10, within 6 units Q126, and placed in its
// quadrant above pi/4, Q125, within 6 units.
[[gnu::always_inline]] inline ExtendedResult FastAngleOf(bool negative, const Quotient& q,
                                                         Placement place, RoundingControl rounding,
                                                         bool& decided) {
  const ArctangentTable& table = Arctangents();
  std::uint64_t remainder = 0;
  const std::uint64_t m = q.smaller.significand, d = q.larger.significand;
  const std::uint64_t high = DivideWide({m >> 2, m << 62}, d, remainder);
  const std::uint64_t low = DivideWide({remainder, 0}, d, remainder);
  const Uint128 rho{high, low};  // m/d Q126, floored
  // q Q127: rho 2^(shift + 1), shift <= 0.
  const Uint128 value = q.shift == 0 ? rho.ShiftLeft(1) : rho.ShiftRight(-q.shift - 1);
  const std::uint64_t i =
      (value + Uint128{0, 1}.ShiftLeft(126 - kStepBits)).ShiftRight(127 - kStepBits).lo;
  if (i == 0 && place.quarters == 0) {
    const Uint128 ratio = FastArctangentRatio(f::MultiplyShifted<127>(value, value));
    return f::RoundFast(negative,
                        f::Approximate(f::MultiplyShifted<126>(rho, ratio), q.shift - 126, 3),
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

// The exact evaluation, out of line: its wide numbers stay off the fast
// path's stack.
[[gnu::noinline]] ExtendedResult ExactAngleOf(bool negative, const Quotient& q, Placement place,
                                              RoundingControl rounding) {
  return FirstDecided([&](auto width, bool force) {
    return AngleOf<decltype(width)::value>(negative, q, place, rounding, force);
  });
}

// The special operands as the processor does them: a zero y gives y for a
// positive x (zeros and infinities among them) and pi of y's sign for a
// negative one; a zero x pi/2; an infinite y pi/2, pi/4 or 3 pi/4 by x; an
// infinite x with a finite y a zero or pi. The multiples of pi carry PE, a
// zero none; a denormal beside them raises DE.
// `decided` false only where the path is FastOnly and the fast evaluation
// left it open. Inline in both entries: no optional result between steps.
[[gnu::always_inline]] inline ExtendedResult Evaluate(Extended80 y, Extended80 x, ControlWord word,
                                                      int bias, Path path, bool& decided) {
  decided = true;
  const Operand ux = Classify(x), uy = Classify(y);
  if (const auto rejected = RejectedOrNaN(x, ux, y, uy)) return *rejected;
  const X87Flags denormal = (ux.kind == OperandClass::Denormal || uy.kind == OperandClass::Denormal)
                                ? X87Flag::Denormal
                                : X87Flags();
  const RoundingControl rounding = word.Rounding();
  const bool negative = uy.sign;
  if (uy.kind == OperandClass::Zero) {
    if (!ux.sign) return {y, denormal};
    return QuartersOfPi(negative, 4, rounding, denormal);
  }
  if (ux.kind == OperandClass::Zero) return QuartersOfPi(negative, 2, rounding, denormal);
  if (uy.kind == OperandClass::Infinity) {
    const int quarters = ux.kind != OperandClass::Infinity ? 2 : ux.sign ? 3 : 1;
    return QuartersOfPi(negative, quarters, rounding, denormal);
  }
  if (ux.kind == OperandClass::Infinity) {
    if (!ux.sign) return {Zero(negative), denormal};
    return QuartersOfPi(negative, 4, rounding, denormal);
  }
  const bool swapped =
      uy.exponent > ux.exponent || (uy.exponent == ux.exponent && uy.significand > ux.significand);
  const Operand& smaller = swapped ? ux : uy;
  const Operand& larger = swapped ? uy : ux;
  const Quotient q{smaller, larger, swapped, smaller.exponent - larger.exponent};
  const Quotient biased{smaller, larger, swapped, q.shift + bias};
  // x > 0: atan q or pi/2 - atan q; x < 0: pi - atan q or pi/2 + atan q.
  const Placement place =
      !ux.sign ? Placement{swapped ? 2 : 0, swapped} : Placement{swapped ? 2 : 4, !swapped};
  if (place.quarters == 0 && q.shift < kBesideExactBelow) {
    ExtendedResult r = BesideQuotient(negative, biased, rounding);
    r.flags = r.flags | denormal;
    return r;
  }
  if (path != Path::ExactOnly) {
    ExtendedResult r = FastAngleOf(negative, q, place, rounding, decided);
    if (decided || path == Path::FastOnly) {
      r.flags = r.flags | denormal;
      return r;
    }
  }
  decided = true;
  ExtendedResult r = ExactAngleOf(negative, q, place, rounding);
  r.flags = r.flags | denormal;
  return r;
}

}  // namespace

std::optional<ExtendedResult> Arctangent(Extended80 y, Extended80 x, ControlWord word, int bias,
                                         Path path) {
  bool decided = false;
  const ExtendedResult r = Evaluate(y, x, word, bias, path, decided);
  if (!decided) return std::nullopt;
  return r;
}

ExtendedResult Arctangent(Extended80 y, Extended80 x, ControlWord word, int bias) {
  bool decided = false;
  return Evaluate(y, x, word, bias, Path::FastFirst, decided);
}

}  // namespace x87::model
