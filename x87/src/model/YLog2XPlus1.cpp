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
// unit off): the product's 256 bits within 2^(19 + 128). From there 1 + x
// is exact Q127; near 1 the same, otherwise log2(1 + x) within 2^5 units
// Q126 and above 2^-14.5.
std::optional<ExtendedResult> FastLogOf(const Operand& uy, const Operand& ux,
                                        RoundingControl rounding) {
  const int e = ux.exponent;
  if (e >= -1) return std::nullopt;
  const int ey = uy.exponent - 63;
  const auto relative = [&](const Uint128& ratio) {
    return RoundIfDecided(uy.sign != ux.sign,
                          f::Approximate(MultiplyWide(uy.significand, ux.significand), ratio,
                                         ey + e - 63 - 126, 19 + 128),
                          rounding, false);
  };
  if (e < -15) {
    const Uint128 magnitude = Uint128{0, ux.significand}.ShiftRight(-(e + 64)).ShiftLeft(e + 64);
    return relative(FastLog2Ratio(ux.sign ? f::Negate(magnitude) : magnitude));
  }
  const Uint128 magnitude = Uint128{0, ux.significand}.ShiftLeft(e + 64);  // Q127, exact
  const Uint128 one = Uint128{0, 1}.ShiftLeft(127);
  const FastLog l = FastLog2(ux.sign ? one - magnitude : one + magnitude);
  if (l.nearOne) return relative(l.ratio);
  return RoundIfDecided(uy.sign != ux.sign,
                        f::Approximate(f::Magnitude(l.log), uy.significand, ey - 126, 5 + 64),
                        rounding, false);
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

}  // namespace

// The special operands as the processor does them: x = 0 gives a zero of
// sign x xor y, invalid for an infinite y; x = +inf an infinity of y's
// sign, invalid for y = 0 (no invalid otherwise), x = -inf is invalid; an
// infinite y an infinity of sign y xor x; a zero y a zero of sign x xor y.
// x at or below -1, where 1 + x has no logarithm, stays as it is, with PE
// and no invalid, for any finite nonzero y.
std::optional<ExtendedResult> YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word,
                                          Path path) {
  const Operand ux = Classify(x), uy = Classify(y);
  if (const auto rejected = RejectedOrNaN(x, ux, y, uy)) return *rejected;
  const X87Flags denormal = (ux.kind == OperandClass::Denormal || uy.kind == OperandClass::Denormal)
                                ? X87Flag::Denormal
                                : X87Flags();
  const bool xZero = ux.kind == OperandClass::Zero, yZero = uy.kind == OperandClass::Zero;
  const bool yInfinite = uy.kind == OperandClass::Infinity;
  if (ux.kind == OperandClass::Infinity) {
    if (ux.sign || yZero) return ExtendedResult{kIndefinite, X87Flag::Invalid};
    return ExtendedResult{Infinity(uy.sign), denormal};
  }
  if (xZero) {
    if (yInfinite) return ExtendedResult{kIndefinite, X87Flag::Invalid};
    return ExtendedResult{Zero(ux.sign != uy.sign), denormal};
  }
  if (yInfinite) return ExtendedResult{Infinity(uy.sign != ux.sign), denormal};
  if (yZero) return ExtendedResult{Zero(ux.sign != uy.sign), denormal};
  if (ux.sign && ux.exponent >= 0) return ExtendedResult{x, X87Flag::Precision | denormal};
  const RoundingControl rounding = word.Rounding();
  std::optional<ExtendedResult> r;
  if (path != Path::ExactOnly) r = FastLogOf(uy, ux, rounding);
  if (!r && path == Path::FastOnly) return std::nullopt;
  if (!r) r = FirstDecided([&](auto width, bool force) {
    return LogOf<decltype(width)::value>(uy, ux, rounding, force);
  });
  r->flags = r->flags | denormal;
  return r;
}

ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word) {
  return *YLog2XPlus1(y, x, word, Path::FastFirst);
}

}  // namespace x87::model
