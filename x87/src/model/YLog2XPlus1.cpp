// y log2(1 + x) (fyl2xp1): x times log2(1 + x) / x, so that a tiny x keeps
// its precision; beyond the instruction's domain, log2 of 1 + x itself.
// First fast on 128-bit fixed-point numbers with an error bound, exactly
// where that does not decide the rounding.
#include "model/FastLogTwo.h"
#include "model/Fixed128.h"
#include "model/LogTwo.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Transcendental.h"
#include "model/TranscendentalPaths.h"

namespace x87::model {

namespace {

namespace f = fixed128;

// For |x| < 1/2. Below 2^-15, y x times the ratio at x (x cut to Q127, a
// unit off): the product's 256 bits within 2^(21 + 128). From there 1 + x
// is exact Q127; near 1 the same, otherwise log2(1 + x) within 2^6 units
// Q126 and above 2^-14.5.
[[gnu::always_inline]] inline ExtendedResult FastLogOf(const Operand& uy, const Operand& ux,
                                                       RoundingControl rounding, bool& decided) {
  const int e = ux.exponent;
  decided = false;
  if (e >= -1) return {};
  const int ey = uy.exponent - 63;
  const auto relative = [&](const Uint128& ratio) {
    return f::RoundFast(uy.sign != ux.sign,
                        f::Approximate(MultiplyWide(uy.significand, ux.significand), ratio,
                                       ey + e - 63 - 126, 21 + 128),
                        rounding, decided);
  };
  if (e < -15) {
    const Uint128 magnitude = Uint128{0, ux.significand}.ShiftRight(-(e + 64)).ShiftLeft(e + 64);
    return relative(FastLog2Ratio(ux.sign ? f::Negate(magnitude) : magnitude));
  }
  const Uint128 magnitude = Uint128{0, ux.significand}.ShiftLeft(e + 64);  // Q127, exact
  const Uint128 one = Uint128{0, 1}.ShiftLeft(127);
  const FastLog l = FastLog2(ux.sign ? one - magnitude : one + magnitude);
  if (l.nearOne) return relative(l.ratio);
  return f::RoundFast(uy.sign != ux.sign,
                      f::Approximate(f::Magnitude(l.log), uy.significand, ey - 126, 6 + 64),
                      rounding, decided);
}

// Within |x| < 1/4 the series in x itself; beyond, 1 + x formed exactly
// (from x = 2^127 on, 1 falls below its 128 bits: a relative error under
// 2^-127, outside the domain).
template <int W>
std::optional<ExtendedResult> LogOf(const Operand& uy, const Operand& ux, RoundingControl rounding,
                                    bool force) {
  const int ey = uy.exponent - 63;
  const Fixed<W> x = Fixed<W>::FromScaled({0, ux.significand}, ux.exponent - 63);
  if (ux.exponent < -2) {
    const Fixed<W> ratio = Log2Ratio(ux.sign ? -x : x);
    return RoundIfDecided(uy.sign != ux.sign,
                          TimesExact(ratio, MultiplyWide(uy.significand, ux.significand),
                                     ey + ux.exponent - 63, kErrorBits),
                          rounding, force);
  }
  // 1 + x = sum * 2^exponent, x's significand shifted as far as the sum
  // stays below 2^128.
  const int shift = std::min(ux.exponent + 2, 63);
  Uint128 sum = Uint128{0, ux.significand}.ShiftLeft(shift);
  const int exponent = ux.exponent - 63 - shift;
  const Uint128 one =
      exponent <= 0 && -exponent < 128 ? Uint128{0, 1}.ShiftLeft(-exponent) : Uint128{};
  sum = ux.sign ? sum - one : sum + one;
  if (ux.sign) sum = Uint128{} - sum;          // 1 - |x| for -1 < x <= -1/4
  if ((sum & (sum - Uint128{0, 1})).IsZero())  // 1 + x = 2^k: y k exactly
    return PowerOfTwoLog(uy, exponent + 127 - sum.CountLeadingZeros(), rounding, {});
  const Fixed<W> log = Log2Of<W>(sum, exponent);
  return RoundIfDecided(uy.sign != log.Negative(),
                        TimesExact(log, {0, uy.significand}, ey, kErrorBits), rounding, force);
}

// The exact evaluation, out of line: its wide numbers stay off the fast
// path's stack.
[[gnu::noinline]] ExtendedResult ExactLogOf(const Operand& uy, const Operand& ux,
                                            RoundingControl rounding) {
  return FirstDecided([&](auto width, bool force) {
    return LogOf<decltype(width)::value>(uy, ux, rounding, force);
  });
}

// The special operands as the processor does them: x = 0 gives a zero of
// sign x xor y, invalid for an infinite y; x = +inf an infinity of y's
// sign, invalid for y = 0 (no invalid otherwise), x = -inf is invalid; an
// infinite y an infinity of sign y xor x; a zero y a zero of sign x xor y.
// x at or below -1, where 1 + x has no logarithm, stays as it is, with PE
// and no invalid, for any finite nonzero y.
// `decided` false only where the path is FastOnly and the fast evaluation
// left it open. Inline in both entries: no optional result between steps.
[[gnu::always_inline]] inline ExtendedResult Evaluate(Extended80 y, Extended80 x, ControlWord word,
                                                      Path path, bool& decided) {
  decided = true;
  const Operand ux = Classify(x), uy = Classify(y);
  if (const auto rejected = RejectedOrNaN(x, ux, y, uy)) return *rejected;
  const X87Flags denormal = (ux.kind == OperandClass::Denormal || uy.kind == OperandClass::Denormal)
                                ? X87Flag::Denormal
                                : X87Flags();
  const bool xZero = ux.kind == OperandClass::Zero, yZero = uy.kind == OperandClass::Zero;
  const bool yInfinite = uy.kind == OperandClass::Infinity;
  if (ux.kind == OperandClass::Infinity) {
    if (ux.sign || yZero) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(uy.sign), denormal};
  }
  if (xZero) {
    if (yInfinite) return {kIndefinite, X87Flag::Invalid};
    return {Zero(ux.sign != uy.sign), denormal};
  }
  if (yInfinite) return {Infinity(uy.sign != ux.sign), denormal};
  if (yZero) return {Zero(ux.sign != uy.sign), denormal};
  if (ux.sign && ux.exponent >= 0) return {x, X87Flag::Precision | denormal};
  const RoundingControl rounding = word.Rounding();
  return ByPath(
      path, denormal, decided, [&](bool& d) { return FastLogOf(uy, ux, rounding, d); },
      [&] { return ExactLogOf(uy, ux, rounding); });
}

}  // namespace

std::optional<ExtendedResult> YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word, Path path) {
  bool decided = false;
  const ExtendedResult r = Evaluate(y, x, word, path, decided);
  if (!decided) return std::nullopt;
  return r;
}

ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word) {
  bool decided = false;
  return Evaluate(y, x, word, Path::FastFirst, decided);
}

}  // namespace x87::model
