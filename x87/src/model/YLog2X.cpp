// y log2 x (fyl2x). Near x = 1, where log2 x is small, it is taken as
// (x - 1) times log2(x) / (x - 1), x - 1 exact, so that its relative
// precision holds; a power of two gives the exact product y k. First fast
// on 128-bit fixed-point numbers with an error bound, exactly where that
// does not decide the rounding.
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

// x = u 2^k with u in [sqrt(2)/2, sqrt(2)), exactly Q127. Near 1, y (u - 1)
// times the ratio, u - 1 exact in 64 bits: the product's 256 bits within
// 2^21 times y (u - 1)'s integer. Otherwise log2 u within 2^6 units Q126 and above 2^-14.5;
// with k added (|log2 x| >= 1/2 then), Q111 within 2 units.
[[gnu::always_inline]] inline ExtendedResult FastLogOf(const Operand& uy, const Operand& ux,
                                                       RoundingControl rounding, bool& decided) {
  const bool halve = ux.significand >= 0xB504F333F9DE6485ULL;  // sqrt(2) 2^63, rounded up
  const int k = ux.exponent + (halve ? 1 : 0);
  const Uint128 u = Uint128{0, ux.significand}.ShiftLeft(halve ? 63 : 64);
  const int ey = uy.exponent - 63;
  const FastLog l = FastLog2(u);
  if (k == 0 && l.nearOne) {
    const Uint128 d = u - Uint128{0, 1}.ShiftLeft(127);  // Q127, exact
    const bool below = f::Negative(d);
    const std::uint64_t difference = f::Magnitude(d).ShiftRight(halve ? 63 : 64).lo;
    const Uint128 product = MultiplyWide(uy.significand, difference);
    return f::RoundFast(uy.sign != below,
                        f::Approximate(product, l.ratio, ey - (halve ? 64 : 63) - 126,
                                       21 + 128 - product.CountLeadingZeros()),
                        rounding, decided);
  }
  // k 2^111 modulo 2^128, whatever k's sign.
  const Uint128 whole = Uint128{0, static_cast<std::uint64_t>(k)}.ShiftLeft(111);
  const Uint128 total = k == 0 ? l.log : whole + f::ShiftRightSigned(l.log, 15);
  return f::RoundFast(uy.sign != f::Negative(total),
                      f::Approximate(f::Magnitude(total), uy.significand, ey - (k == 0 ? 126 : 111),
                                     k == 0 ? 6 + 64 : 1 + 64),
                      rounding, decided);
}

constexpr Extended80 kOneValue = Extended80::FromBits(0x3FFF, Extended80::kIntegerBit);

template <int W>
std::optional<ExtendedResult> LogOf(const Operand& uy, const Operand& ux, RoundingControl rounding,
                                    bool force) {
  const int ey = uy.exponent - 63;
  if (ux.exponent == 0 || ux.exponent == -1) {
    // x in [1/2, 2): x - 1 = difference * 2^(ux.exponent - 63) exactly.
    const bool below = ux.exponent == -1;
    const std::uint64_t difference =
        below ? 0 - ux.significand : ux.significand - Extended80::kIntegerBit;
    const Fixed<W> d = Fixed<W>::FromScaled({0, difference}, ux.exponent - 63);
    if (d.IsZero()) return std::nullopt;  // x = 1: left to the caller
    // |x - 1| below 1/2 only from sqrt(2)/2 on: below that, the general way.
    if (!below || ux.significand > 0xB504F333F9DE6484ULL) {
      const Fixed<W> ratio = Log2Ratio(below ? -d : d);
      return RoundIfDecided(uy.sign != below,
                            TimesExact(ratio, MultiplyWide(uy.significand, difference),
                                       ey + ux.exponent - 63, kErrorBits),
                            rounding, force);
    }
  }
  const Fixed<W> log = Log2Of<W>({0, ux.significand}, ux.exponent - 63);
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

// The special operands as the processor does them: a negative x is
// invalid; x = 0 gives an infinity of the opposite sign to y with ZE (no
// DE for a denormal y), invalid for y = 0; x = +inf an infinity of y's
// sign, invalid for y = 0; an infinite y an infinity, invalid for x = 1; a
// zero y a zero of sign y xor (x < 1); x = 1 a zero of y's sign, exact.
// `decided` false only where the path is FastOnly and the fast evaluation
// left it open. Inline in both entries: no optional result between steps.
[[gnu::always_inline]] inline ExtendedResult Evaluate(Extended80 y, Extended80 x, ControlWord word,
                                                      Path path, bool& decided) {
  decided = true;
  const Operand ux = Classify(x), uy = Classify(y);
  if (const auto rejected = RejectedOrNaN(x, ux, y, uy)) return *rejected;
  const X87Flags denormalX = ux.kind == OperandClass::Denormal ? X87Flag::Denormal : X87Flags();
  const X87Flags denormalY = uy.kind == OperandClass::Denormal ? X87Flag::Denormal : X87Flags();
  const bool xZero = ux.kind == OperandClass::Zero, yZero = uy.kind == OperandClass::Zero;
  const bool yInfinite = uy.kind == OperandClass::Infinity;
  if (ux.sign && !xZero) return {kIndefinite, X87Flag::Invalid};
  if (xZero) {
    if (yZero) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(!uy.sign), yInfinite ? X87Flags() : X87Flags(X87Flag::ZeroDivide)};
  }
  if (ux.kind == OperandClass::Infinity) {
    if (yZero) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(uy.sign), denormalY};
  }
  const bool one = x == kOneValue;
  const bool belowOne = ux.exponent < 0;
  if (yInfinite) {
    if (one) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(uy.sign != belowOne), denormalX};
  }
  if (yZero) return {Zero(uy.sign != (belowOne && !one)), denormalX};
  if (one) return {Zero(uy.sign), denormalY};
  const X87Flags denormal = denormalX | denormalY;
  const RoundingControl rounding = word.Rounding();
  if (ux.significand == Extended80::kIntegerBit)
    return PowerOfTwoLog(uy, ux.exponent, rounding, denormal);
  return ByPath(
      path, denormal, decided, [&](bool& d) { return FastLogOf(uy, ux, rounding, d); },
      [&] { return ExactLogOf(uy, ux, rounding); });
}

}  // namespace

std::optional<ExtendedResult> YLog2X(Extended80 y, Extended80 x, ControlWord word, Path path) {
  bool decided = false;
  const ExtendedResult r = Evaluate(y, x, word, path, decided);
  if (!decided) return std::nullopt;
  return r;
}

ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word) {
  bool decided = false;
  return Evaluate(y, x, word, Path::FastFirst, decided);
}

}  // namespace x87::model
