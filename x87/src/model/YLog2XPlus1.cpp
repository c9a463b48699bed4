// y log2(1 + x) (fyl2xp1): x times log2(1 + x) / x, so that a tiny x keeps
// its precision; beyond the instruction's domain, log2 of 1 + x itself.
#include "model/LogTwo.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Transcendental.h"

namespace x87::model {

namespace {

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
ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word) {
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
  ExtendedResult r = FirstDecided([&](auto width, bool force) {
    return LogOf<decltype(width)::value>(uy, ux, rounding, force);
  });
  r.flags = r.flags | denormal;
  return r;
}

}  // namespace x87::model
