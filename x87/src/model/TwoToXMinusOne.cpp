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
  // 2^r - 1 = sum of c_k r^k, c_k = ln2^k / k!: c2 and c3 Q127, c3 to c6 Q67.
  Uint128 c2, wideC3;
  std::int64_t c3, c4, c5, c6;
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

[[gnu::noinline]] PowersOfTwo BuildPowerTable() {
  PowersOfTwo p;
  for (int j = -128; j <= 128; ++j) p.coarse[j + 128] = f::FromFixed(PowerOfTwo(j, 7), 125);
  for (int j = 0; j < 128; ++j)
    p.fine[j] = f::FromFixed(PowerOfTwo(j, 14) - Fixed<4>::Integer(1), 127);
  p.ln2 = f::FromFixed(Ln2<4>(), 127);
  Fixed<4> c = Ln2<4>();
  std::int64_t* const small[] = {nullptr, nullptr, &p.c3, &p.c4, &p.c5, &p.c6};
  for (int k = 2; k <= 6; ++k) {
    c = (c * Ln2<4>()).Over(static_cast<std::uint64_t>(k));
    if (k == 2) p.c2 = f::FromFixed(c, 127);
    if (k == 3) p.wideC3 = f::FromFixed(c, 127);
    if (k >= 3) *small[k - 1] = static_cast<std::int64_t>(f::FromFixed(c, 67).lo);
  }
  return p;
}

// Built on first use; after that, one test inline.
[[gnu::always_inline]] inline const PowersOfTwo& PowerTable() {
  static const PowersOfTwo table = BuildPowerTable();
  return table;
}

// 2^r - 1 = c1 r + c2 r^2 + r^3 (c3 + c4 r + c5 r^2 + c6 r^3), for
// |r| <= 2^-15 given exactly in 64 bits (Q78, its sign apart), Q127: the
// terms beyond (2^-121) dropped; c1 r + c2 r^2 = r (c1 + c2 r), two
// products of 128 by 64 bits (within 2 units); the rest, below 2^-49, in 64 bits: r Q77, r^2 Q92,
// r^3 Q107 (below 2^62, their last bits and relative 2^-62), the bracket
// Q67 (a few units), their product Q112: within 2^17.5 units. The small
// terms run beside the wide ones rather than after them, two products deep
// before the last.
[[gnu::always_inline]] inline Uint128 PowerLessOne(const PowersOfTwo& p, std::uint64_t r,
                                                   bool negative) {
  const auto half = static_cast<std::int64_t>(r >> 1);
  const std::int64_t r1 = negative ? -half : half;
  const std::int64_t r2 = f::Multiply64<62>(r1, r1);
  const std::int64_t r3 = f::Multiply64<62>(r2, r1);
  // c3 + c4 r + r^2 (c5 + c6 r), Q67.
  const std::int64_t bracket = p.c3 + f::Multiply64<77>(r1, p.c4) +
                               f::Multiply64<92>(r2, p.c5 + f::Multiply64<77>(r1, p.c6));
  const Uint128 cubic = f::Widen(f::Multiply64<62>(r3, bracket), 15);  // Q112 to Q127
  const Uint128 slope = p.ln2 + f::NegateIf(negative, f::MultiplyShifted<78>(p.c2, r));
  return f::NegateIf(negative, f::MultiplyShifted<78>(slope, r)) + cubic;
}

// (2^x - 1)/x = c1 + c2 x + x^2 (c3 + x (c4 + c5 x + c6 x^2)) for
// |x| < 2^-15, x Q127 (floored, a unit off), Q127: the terms beyond,
// below 2^-106, are 2^21 units; c2 x and c3 x^2 wide (within 4 units), the
// rest, below 2^-49, in 64 bits as in PowerLessOne (2^17.5 units): within
// 2^22 units.
[[gnu::always_inline]] inline Uint128 PowerRatio(const PowersOfTwo& p, Uint128 x, bool negative) {
  const auto half = static_cast<std::int64_t>(x.ShiftRight(50).lo);  // Q77
  const std::int64_t x1 = negative ? -half : half;
  const std::int64_t x2 = f::Multiply64<62>(x1, x1);  // Q92
  const std::int64_t x3 = f::Multiply64<62>(x2, x1);  // Q107
  const std::int64_t bracket =
      p.c4 + f::Multiply64<77>(x1, p.c5) + f::Multiply64<92>(x2, p.c6);  // Q67
  const Uint128 cubic = f::Widen(f::Multiply64<62>(x3, bracket), 15);    // Q112 to Q127
  const Uint128 linear = f::MultiplyHigh<127>(p.c2, x);
  const Uint128 square = f::MultiplyHigh<127>(p.wideC3, f::MultiplyHigh<127>(x, x));
  return p.ln2 + f::NegateIf(negative, linear) + square + cubic;
}

// The fast evaluation for 0 < |x| < 1. Below 2^-15 (no table step), x
// times (2^x - 1)/x, relative to x: the factor, Q127, within 2^22 units,
// times x's 64-bit significand.
// From 2^-15 on, 2^x - 1 = (T - 1) + T (2^r - 1) with T = 2^(j/2^14),
// r = x - j/2^14 exact, |r| <= 2^-15; the result is above 2^-15.6, Q125,
// within 2^17 units: T's two entries and product 5, 2^r - 1 2^17.5 units
// Q127, times T below 2. Signs apart: the products are of magnitudes.
[[gnu::always_inline]] inline ExtendedResult FastPowerOf(const Operand& ux,
                                                         RoundingControl rounding, int bias,
                                                         bool& decided) {
  const PowersOfTwo& p = PowerTable();
  const int e = ux.exponent;
  if (e < -15) {
    const Uint128 x = Uint128{0, ux.significand}.ShiftRight(-(e + 64)).ShiftLeft(e + 64);
    const Uint128 factor = PowerRatio(p, x, ux.sign);
    return f::RoundFast(ux.sign,
                        f::Approximate(factor, ux.significand, e - 63 - 127 + bias, 22 + 64),
                        rounding, decided);
  }
  // Q127, exact: e + 64 from 49 to 63.
  const Uint128 magnitude{ux.significand >> -e, ux.significand << (e + 64)};
  const std::uint64_t steps = magnitude.ShiftRight(112).lo;  // round(|x| 2^14)
  const std::uint64_t j = (steps + 1) >> 1;
  const Uint128 rest = magnitude - Uint128{0, j}.ShiftLeft(113);  // |rest| <= 2^112
  const std::int64_t signedJ =
      ux.sign ? -static_cast<std::int64_t>(j) : static_cast<std::int64_t>(j);
  const Uint128 coarse = p.coarse[(signedJ >> 7) + 128];
  const Uint128 power = coarse + f::MultiplyHigh<127>(coarse, p.fine[signedJ & 127]);  // T, Q125
  // |rest| <= 2^112 with its low 49 bits zero: r in 64 bits, Q78.
  const Uint128 powerLessOne =
      PowerLessOne(p, f::Magnitude(rest).ShiftRight(49).lo, ux.sign != f::Negative(rest));
  const Uint128 product = f::MultiplyHigh<127>(power, f::Magnitude(powerLessOne));
  const Uint128 value = (power - Uint128{0, 1}.ShiftLeft(125)) +
                        f::NegateIf(f::Negative(powerLessOne), product);
  return f::RoundFast(ux.sign, f::Approximate(f::Magnitude(value), -125 + bias, 17), rounding,
                      decided);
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

// The exact evaluation, out of line: its wide numbers stay off the fast
// path's stack.
[[gnu::noinline]] ExtendedResult ExactPowerOf(Operand ux, RoundingControl rounding, int bias) {
  return FirstDecided([&](auto width, bool force) {
    return PowerOf<decltype(width)::value>(ux, rounding, force, bias);
  });
}

// As the processor does them: a zero is its own result with no flag; an
// infinity gives +inf or -1 with none; beyond [-1, 1] the operand stays,
// with PE. 1 and -1 give 1 (C1 set) and -0.5, with PE. A denormal is
// computed as any number (x ln 2, rounded on the denormal grid, with DE).
// `decided` false only where the path is FastOnly and the fast evaluation
// left it open. Inline in both entries: no optional result between steps.
[[gnu::always_inline]] inline ExtendedResult Evaluate(Extended80 x, ControlWord word, int bias,
                                                      Path path, bool& decided) {
  decided = true;
  const Operand ux = Classify(x);
  // Tested here first: the call returns its nothing through memory.
  if (ux.kind == OperandClass::Unsupported || ux.IsNaN()) return *RejectedOrNaN(x, ux);
  if (ux.kind == OperandClass::Zero) return {x};
  if (ux.kind == OperandClass::Infinity)
    return {ux.sign ? Extended80::FromBits(0xBFFF, Extended80::kIntegerBit) : x};
  // |x| >= 1
  const bool one = ux.exponent == 0 && ux.significand == Extended80::kIntegerBit;
  if (ux.exponent >= 0) {
    if (!one) return {x, X87Flag::Precision};
    return ux.sign ? ExtendedResult(Extended80::FromBits(0xBFFE, Extended80::kIntegerBit),
                                    X87Flag::Precision)
                   : ExtendedResult(x, X87Flag::Precision, true);
  }
  const RoundingControl rounding = word.Rounding();
  const X87Flags denormal = ux.kind == OperandClass::Denormal ? X87Flag::Denormal : X87Flags();
  // ByPath's steps written out: through it the compiler lays out the fast
  // path of this, the cheapest of the four, a tenth slower (measured).
  if (path != Path::ExactOnly) {
    ExtendedResult r = FastPowerOf(ux, rounding, bias, decided);
    if (decided || path == Path::FastOnly) {
      r.flags = r.flags | denormal;
      return r;
    }
  }
  decided = true;
  ExtendedResult r = ExactPowerOf(ux, rounding, bias);
  r.flags = r.flags | denormal;
  return r;
}

}  // namespace

std::optional<ExtendedResult> TwoToXMinusOne(Extended80 x, ControlWord word, int bias, Path path) {
  bool decided = false;
  const ExtendedResult r = Evaluate(x, word, bias, path, decided);
  if (!decided) return std::nullopt;
  return r;
}

ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word, int bias) {
  bool decided = false;
  return Evaluate(x, word, bias, Path::FastFirst, decided);
}

}  // namespace x87::model
