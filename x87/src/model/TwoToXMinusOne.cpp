// 2^x - 1 (f2xm1): x ln 2 times the series of (e^t - 1) / t at t = x ln 2,
// so that the result keeps its relative precision however small x is.
// First a fast evaluation on 128-bit fixed-point numbers (tables of
// 2^(j/2^14) leave |t| < 2^-15.5 to the series), with an error bound;
// where that does not decide the rounding, the exact one.
#include "model/Fixed128.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Transcendental.h"
#include "model/TranscendentalPaths.h"

namespace x87::model {

namespace {

namespace f = fixed128;

// 2^(j/2^14) = 2^(j1/2^7) 2^(j2/2^14) for j = 2^7 j1 + j2, 0 <= j2 < 2^7.
struct PowersOfTwo {
  Uint128 coarse[257];  // 2^(j1/2^7) for j1 from -128 to 128, Q125
  Uint128 fine[128];    // 2^(j2/2^14) - 1, Q127
  Uint128 ln2;          // Q127
};

// 2^(j/2^bits) from 192 fraction bits: e^t = 1 + t (e^t - 1)/t, t = j ln 2 / 2^bits.
Fixed<4> PowerOfTwo(std::int64_t j, int bits) {
  static const PowerSeries<4> series(0, [](int n) {
    Fixed<4> c = Fixed<4>::Integer(1);
    for (int i = 2; i <= n + 1; ++i) c = c.Over(static_cast<std::uint64_t>(i));
    return c;
  });
  const Fixed<4> x = Fixed<4>::FromScaled({0, static_cast<std::uint64_t>(j < 0 ? -j : j)}, -bits);
  const Fixed<4> t = (j < 0 ? -x : x) * Ln2<4>();
  return Fixed<4>::Integer(1) + t * series(t);
}

const PowersOfTwo& Powers() {
  static const PowersOfTwo table = [] {
    PowersOfTwo p;
    for (int j = -128; j <= 128; ++j) p.coarse[j + 128] = f::FromFixed(PowerOfTwo(j, 7), 125);
    for (int j = 0; j < 128; ++j)
      p.fine[j] = f::FromFixed(PowerOfTwo(j, 14) - Fixed<4>::Integer(1), 127);
    p.ln2 = f::FromFixed(Ln2<4>(), 127);
    return p;
  }();
  return table;
}

// 1/n!, Q127.
template <std::uint64_t n>
constexpr Uint128 kInverseFactorial = f::Reciprocal(n, 127);

// (e^t - 1)/t - 1 = t/2 + t^2/6 + ... + t^5/720, Q127, for |t| < 2^-15.5:
// the terms beyond, below 2^-105.5, are 2^21.5 units; Horner's five
// products and five coefficients add some 10 more.
Uint128 SeriesLessOne(Uint128 t) {
  Uint128 h = kInverseFactorial<720>;
  h = kInverseFactorial<120> + f::Multiply<127>(t, h);
  h = kInverseFactorial<24> + f::Multiply<127>(t, h);
  h = kInverseFactorial<6> + f::Multiply<127>(t, h);
  h = kInverseFactorial<2> + f::Multiply<127>(t, h);
  return f::Multiply<127>(t, h);
}

// The fast evaluation for 0 < |x| < 1. Below 2^-15 (no table step),
// x (e^t - 1)/t = x ln 2 (1 + series), relative to x: the factor, Q127,
// is within 2^22 units (the series' tail), times x's 64-bit significand.
// From 2^-15 on, 2^x - 1 = (T - 1) + T (2^r - 1) with T = 2^(j/2^14),
// r = x - j/2^14 exact, |r| <= 2^-15; the result is above 2^-15.6, Q125,
// within 2^6 units: T's two entries and product 2, 2^r - 1 = t (1 + series)
// 100 units Q127 (the tail times t, t's own 3), times T below 2.
std::optional<ExtendedResult> FastPowerOf(const Operand& ux, RoundingControl rounding, int bias) {
  const PowersOfTwo& p = Powers();
  const int e = ux.exponent;
  if (e < -15) {
    const Uint128 magnitude = Uint128{0, ux.significand}.ShiftRight(-(e + 64)).ShiftLeft(e + 64);
    const Uint128 x = ux.sign ? f::Negate(magnitude) : magnitude;
    const Uint128 t = f::Multiply<127>(x, p.ln2);
    const Uint128 factor = p.ln2 + f::Multiply<127>(p.ln2, SeriesLessOne(t));
    return RoundIfDecided(ux.sign,
                          f::Approximate(factor, ux.significand, e - 63 - 127 + bias, 22 + 64),
                          rounding, false);
  }
  const Uint128 magnitude = Uint128{0, ux.significand}.ShiftLeft(e + 64);  // Q127, exact
  const std::uint64_t steps = magnitude.ShiftRight(112).lo;               // round(|x| 2^14)
  const std::uint64_t j = (steps + 1) >> 1;
  const Uint128 rest = magnitude - Uint128{0, j}.ShiftLeft(113);          // |rest| <= 2^112
  const std::int64_t signedJ = ux.sign ? -static_cast<std::int64_t>(j) : static_cast<std::int64_t>(j);
  const Uint128 r = ux.sign ? f::Negate(rest) : rest;
  const Uint128 coarse = p.coarse[(signedJ >> 7) + 128];
  const Uint128 power = coarse + f::Multiply<127>(coarse, p.fine[signedJ & 127]);  // T, Q125
  const Uint128 t = f::Multiply<127>(r, p.ln2);
  const Uint128 powerLessOne = t + f::Multiply<127>(t, SeriesLessOne(t));  // 2^r - 1, Q127
  const Uint128 value =
      (power - Uint128{0, 1}.ShiftLeft(125)) + f::Multiply<127>(power, powerLessOne);
  return RoundIfDecided(ux.sign, f::Approximate(f::Magnitude(value), -125 + bias, 6), rounding,
                        false);
}

template <int W>
std::optional<ExtendedResult> PowerOf(const Operand& ux, RoundingControl rounding, bool force,
                                      int bias) {
  const Fixed<W> x = Fixed<W>::FromScaled({0, ux.significand}, ux.exponent - 63);
  const Fixed<W> t = (ux.sign ? -x : x) * Ln2<W>();
  // Sum over n of t^n / (n + 1)!, |t| <= ln 2.
  static const PowerSeries<W> series(0, [](int n) {
    Fixed<W> c = Fixed<W>::Integer(1);
    for (int i = 2; i <= n + 1; ++i) c = c.Over(static_cast<std::uint64_t>(i));
    return c;
  });
  return RoundIfDecided(
      ux.sign,
      TimesExact(series(t) * Ln2<W>(), {0, ux.significand}, ux.exponent - 63 + bias, kErrorBits),
      rounding, force);
}

}  // namespace

// As the processor does them: a zero is its own result with no flag; an
// infinity gives +inf or -1 with none; beyond [-1, 1] the operand stays,
// with PE. 1 and -1 give 1 (C1 set) and -0.5, with PE. A denormal is
// computed as any number (x ln 2, rounded on the denormal grid, with DE).
std::optional<ExtendedResult> TwoToXMinusOne(Extended80 x, ControlWord word, int bias,
                                             Path path) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Zero) return ExtendedResult{x};
  if (ux.kind == OperandClass::Infinity)
    return ExtendedResult{ux.sign ? Extended80::FromBits(0xBFFF, Extended80::kIntegerBit) : x};
  // |x| >= 1
  const bool one = ux.exponent == 0 && ux.significand == Extended80::kIntegerBit;
  if (ux.exponent >= 0) {
    if (!one) return ExtendedResult{x, X87Flag::Precision};
    return ux.sign ? ExtendedResult(Extended80::FromBits(0xBFFE, Extended80::kIntegerBit),
                                    X87Flag::Precision)
                   : ExtendedResult(x, X87Flag::Precision, true);
  }
  const RoundingControl rounding = word.Rounding();
  std::optional<ExtendedResult> r;
  if (path != Path::ExactOnly) r = FastPowerOf(ux, rounding, bias);
  if (!r && path == Path::FastOnly) return std::nullopt;
  if (!r) r = FirstDecided([&](auto width, bool force) {
    return PowerOf<decltype(width)::value>(ux, rounding, force, bias);
  });
  if (ux.kind == OperandClass::Denormal) r->flags = r->flags | X87Flag::Denormal;
  return r;
}

ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word, int bias) {
  return *TwoToXMinusOne(x, word, bias, Path::FastFirst);
}

}  // namespace x87::model
