// Sine and cosine (fsin, fcos, fsincos): of x reduced by the processor's
// 66-bit pi, the fast evaluation, or where it leaves the rounding open the
// series evaluated to 128 bits, to more where those leave it open too.
#include "model/Operand.h"
#include "model/TrigonometricReduced.h"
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

// Below 2^kBesideExactBelow the functions' own values, no reduction.
ExtendedResult SineOfTiny(const Operand& ux, RoundingControl rounding, int bias) {
  return WithDenormal(BesideExact(ux.sign, ux.exponent + bias, ux.significand, true, rounding), ux);
}
ExtendedResult CosineOfTiny(const Operand& ux, RoundingControl rounding) {
  return WithDenormal(BesideExact(false, 0, Extended80::kIntegerBit, true, rounding), ux);
}

ExtendedResult SineOfNumber(const Operand& ux, const Reduced& r, const FastSineCosine& fast,
                            RoundingControl rounding) {
  if (const auto f = FastSine(ux.sign, r, fast, rounding)) return *f;
  return SeriesSine(ux.sign, r, rounding);
}
ExtendedResult CosineOfNumber(const Reduced& r, const FastSineCosine& fast,
                              RoundingControl rounding) {
  if (const auto f = FastCosine(r, fast, rounding)) return *f;
  return SeriesCosine(r, rounding);
}

}  // namespace

// sin r, cos r, -sin r or -cos r by the quadrant, as SineOf.
std::optional<ExtendedResult> FastSine(bool negative, const Reduced& r, const FastSineCosine& fast,
                                       RoundingControl rounding) {
  const bool flip = negative != (r.quadrant >= 2);
  if ((r.quadrant & 1U) != 0)
    return RoundFast(flip, fast.cosine, r, TinyFunction::Cosine, rounding);
  return RoundFast(flip != r.negative, fast.sine, r, TinyFunction::Sine, rounding);
}
// cos r, -sin r, -cos r or sin r, as CosineOfReduced.
std::optional<ExtendedResult> FastCosine(const Reduced& r, const FastSineCosine& fast,
                                         RoundingControl rounding) {
  const bool flip = r.quadrant == 1 || r.quadrant == 2;
  if ((r.quadrant & 1U) == 0)
    return RoundFast(flip, fast.cosine, r, TinyFunction::Cosine, rounding);
  return RoundFast(flip != r.negative, fast.sine, r, TinyFunction::Sine, rounding);
}

ExtendedResult SeriesSine(bool negative, const Reduced& r, RoundingControl rounding) {
  return FirstDecided([&](auto width, bool force) {
    return SineOf<decltype(width)::value>(negative, r, rounding, force);
  });
}
ExtendedResult SeriesCosine(const Reduced& r, RoundingControl rounding) {
  return FirstDecided([&](auto width, bool force) {
    return CosineOfReduced<decltype(width)::value>(r, rounding, force);
  });
}

// A denormal operand lies below 2^kBesideExactBelow: the reduced ones raise
// no DE.
TrigonometricResult Sine(Extended80 x, ControlWord word, int bias) {
  const Operand ux = Classify(x);
  if (const auto special = TrigonometricSpecial(x, ux, false)) return *special;
  if (ux.exponent < kBesideExactBelow) return {SineOfTiny(ux, word.Rounding(), bias)};
  const Reduced r = ReduceByP66(ux.significand, ux.exponent);
  return {SineOfNumber(ux, r, ApproximateSineCosine(r), word.Rounding())};
}

TrigonometricResult Cosine(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto special = TrigonometricSpecial(x, ux, true)) return *special;
  if (ux.exponent < kBesideExactBelow) return {CosineOfTiny(ux, word.Rounding())};
  const Reduced r = ReduceByP66(ux.significand, ux.exponent);
  return {CosineOfNumber(r, ApproximateSineCosine(r), word.Rounding())};
}

SineCosineResult SineCosine(Extended80 x, ControlWord word, int bias) {
  const Operand ux = Classify(x);
  const auto sine = TrigonometricSpecial(x, ux, false);
  if (sine) {
    const auto cosine = TrigonometricSpecial(x, ux, true);
    return {sine->result, cosine->result, sine->outOfRange};
  }
  const RoundingControl rounding = word.Rounding();
  if (ux.exponent < kBesideExactBelow)
    return {SineOfTiny(ux, rounding, bias), CosineOfTiny(ux, rounding)};
  // One reduction and one evaluation for both.
  const Reduced r = ReduceByP66(ux.significand, ux.exponent);
  const FastSineCosine fast = ApproximateSineCosine(r);
  return {SineOfNumber(ux, r, fast, rounding), CosineOfNumber(r, fast, rounding)};
}

}  // namespace x87::model
