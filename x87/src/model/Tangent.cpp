// Tangent (fptan): sin r / cos r of x reduced by the processor's 66-bit pi,
// or -cos r / sin r in the odd quadrants; the fast evaluation's quotient
// first, the series' where it leaves the rounding open.
#include "model/Operand.h"
#include "model/TrigonometricReduced.h"
#include "model/TrigonometricSeries.h"

namespace x87::model {

namespace {

template <int W>
std::optional<ExtendedResult> TangentOf(bool negative, const Reduced& r, RoundingControl rounding,
                                        bool force) {
  const Fixed<W> z = SquareOf<W>(r);
  const Fixed<W> sineOverR = SineOverR(z), cosine = CosineOf(z);
  if ((r.quadrant & 1U) == 0)
    return RoundIfDecided(negative != r.negative,
                          TimesExact(sineOverR / cosine, r.magnitude, r.exponent, kErrorBits),
                          rounding, force);
  // -cot r = -cos r / (r' sin r / r) 2^-(exponent + bits), r' = r scaled to
  // [1/2, 1): the quotient keeps its relative precision however small r is.
  const int bits = 128 - r.magnitude.CountLeadingZeros();
  const Fixed<W> scaled = Fixed<W>::FromScaled(r.magnitude, -bits);
  return RoundIfDecided(negative == r.negative,
                        Whole(cosine / (scaled * sineOverR), -(r.exponent + bits)), rounding,
                        force);
}

}  // namespace

// The sign as TangentOf's.
std::optional<ExtendedResult> FastTangent(bool negative, const Reduced& r,
                                          const FastSineCosine& fast, RoundingControl rounding) {
  // The quadrant, as random as the operands, picks the quotient's terms
  // without a branch; only the even quadrants' tiny tangents have a second
  // try.
  const bool odd = (r.quadrant & 1U) != 0;
  const Approximation<2>& numerator = odd ? fast.cosine : fast.sine;
  const Approximation<2>& denominator = odd ? fast.sine : fast.cosine;
  const bool flip = (negative != r.negative) != odd;
  if (const auto decided =
          RoundTwoWordsIfDecided(flip, Quotient(numerator, denominator), rounding))
    return decided;
  if (odd || !IsTiny(r)) return std::nullopt;
  return RoundIfDecided(flip, ApproximateTiny(r, TinyFunction::Tangent), rounding, false);
}

ExtendedResult SeriesTangent(bool negative, const Reduced& r, RoundingControl rounding) {
  return FirstDecided([&](auto width, bool force) {
    return TangentOf<decltype(width)::value>(negative, r, rounding, force);
  });
}

// Below 2^-34 the processor gives x itself as its tangent, with PE (and UE
// for a denormal) and C1 clear, in every rounding: rounded away from zero
// the true tangent, a little more than x, would be the next number.
constexpr int kTangentIsXBelow = -34;

TrigonometricResult Tangent(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto special = TrigonometricSpecial(x, ux, false)) return *special;
  const RoundingControl rounding = word.Rounding();
  if (ux.exponent < kTangentIsXBelow) {
    // A pseudo-denormal (exponent field 0, integer bit set) comes back as
    // the normal it stands for, not tiny: DE without UE.
    const bool denormal = ux.kind == OperandClass::Denormal;
    const bool tiny = denormal && (x.significand & Extended80::kIntegerBit) == 0;
    const Extended80 result =
        denormal && !tiny
            ? Extended80::FromBits(static_cast<std::uint16_t>(x.signExponent | 1), x.significand)
            : x;
    return {{result, X87Flag::Precision | FlagIf(denormal, X87Flag::Denormal) |
                         FlagIf(tiny, X87Flag::Underflow)}};
  }
  // From here on x is normal: no DE.
  const Reduced r = ReduceByP66(ux.significand, ux.exponent);
  if (const auto f = FastTangent(ux.sign, r, ApproximateSineCosine(r), rounding)) return {*f};
  return {SeriesTangent(ux.sign, r, rounding)};
}

}  // namespace x87::model
