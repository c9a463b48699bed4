// atan2(y, x) (fpatan): the arctangent of the smaller magnitude over the
// larger, by its series (past tan(pi/8) after the step to pi/4), then put
// in its quadrant. First fast on 128-bit fixed-point numbers with an error
// bound (ArctangentFast), exactly where that does not decide the rounding.
#include "model/ArctangentFast.h"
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

// The magnitudes: the smaller over the larger is ratio * 2^shift, ratio in
// (1/2, 2), shift <= 0.
struct Quotient {
  const Operand& smaller;
  const Operand& larger;
  bool swapped;  // |y| > |x|
  int shift;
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

// m/d Q126 for the smaller significand m over the larger d, floored (a
// unit below): the fast evaluation's ratio.
[[gnu::always_inline]] inline ExtendedResult FastAngleOf(bool negative, const Quotient& q,
                                                         Placement place, RoundingControl rounding,
                                                         bool& decided) {
  std::uint64_t remainder = 0;
  const std::uint64_t m = q.smaller.significand, d = q.larger.significand;
  const std::uint64_t high = DivideWide({m >> 2, m << 62}, d, remainder);
  const std::uint64_t low = DivideWide({remainder, 0}, d, remainder);
  return FastAngle(negative, {high, low}, q.shift, place, rounding, decided);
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
  return ByPath(
      path, denormal, decided,
      [&](bool& d) { return FastAngleOf(negative, q, place, rounding, d); },
      [&] { return ExactAngleOf(negative, q, place, rounding); });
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
