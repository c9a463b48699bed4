// Sine and cosine (fsin, fcos, fsincos): of x reduced by the processor's
// 66-bit pi, the series evaluated to 128 bits, to more where those leave
// the rounding open.
#include "model/Operand.h"
#include "model/TrigonometricSeries.h"

namespace x87::model {

namespace {

// sin(x) for x = (-1)^negative r + k P66/2: the quadrant k mod 4 picks
// sin r, cos r, -sin r or -cos r.
template <int W>
std::optional<ExtendedResult> SineOf(bool negative, const Reduced& r, RoundingControl rounding,
                                     bool force) {
  const Fixed<W> z = SquareOf<W>(r);
  const bool flip = negative != (r.quadrant >= 2);
  if ((r.quadrant & 1U) != 0) return RoundIfDecided(flip, Whole(CosineOf(z), 0), rounding, force);
  return RoundIfDecided(flip != r.negative,
                        TimesExact(SineOverR(z), r.magnitude, r.exponent, kErrorBits), rounding,
                        force);
}

// cos(x): cos r, -sin r, -cos r or sin r; cosine is even.
template <int W>
std::optional<ExtendedResult> CosineOfReduced(const Reduced& r, RoundingControl rounding,
                                              bool force) {
  const Fixed<W> z = SquareOf<W>(r);
  const bool flip = r.quadrant == 1 || r.quadrant == 2;
  if ((r.quadrant & 1U) == 0) return RoundIfDecided(flip, Whole(CosineOf(z), 0), rounding, force);
  return RoundIfDecided(flip != r.negative,
                        TimesExact(SineOverR(z), r.magnitude, r.exponent, kErrorBits), rounding,
                        force);
}

ExtendedResult SineOfNumber(const Operand& ux, RoundingControl rounding, int bias) {
  if (ux.exponent < kBesideExactBelow)
    return WithDenormal(BesideExact(ux.sign, ux.exponent + bias, ux.significand, true, rounding),
                        ux);
  const Reduced r = ReduceByP66(ux.significand, ux.exponent);
  return WithDenormal(FirstDecided([&](auto width, bool force) {
                        return SineOf<decltype(width)::value>(ux.sign, r, rounding, force);
                      }),
                      ux);
}

ExtendedResult CosineOfNumber(const Operand& ux, RoundingControl rounding) {
  if (ux.exponent < kBesideExactBelow)
    return WithDenormal(BesideExact(false, 0, Extended80::kIntegerBit, true, rounding), ux);
  const Reduced r = ReduceByP66(ux.significand, ux.exponent);
  return WithDenormal(FirstDecided([&](auto width, bool force) {
                        return CosineOfReduced<decltype(width)::value>(r, rounding, force);
                      }),
                      ux);
}

}  // namespace

TrigonometricResult Sine(Extended80 x, ControlWord word, int bias) {
  const Operand ux = Classify(x);
  if (const auto special = TrigonometricSpecial(x, ux, false)) return *special;
  return {SineOfNumber(ux, word.Rounding(), bias)};
}

TrigonometricResult Cosine(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto special = TrigonometricSpecial(x, ux, true)) return *special;
  return {CosineOfNumber(ux, word.Rounding())};
}

SineCosineResult SineCosine(Extended80 x, ControlWord word, int bias) {
  const Operand ux = Classify(x);
  const auto sine = TrigonometricSpecial(x, ux, false);
  if (sine) {
    const auto cosine = TrigonometricSpecial(x, ux, true);
    return {sine->result, cosine->result, sine->outOfRange};
  }
  return {SineOfNumber(ux, word.Rounding(), bias), CosineOfNumber(ux, word.Rounding())};
}

}  // namespace x87::model
