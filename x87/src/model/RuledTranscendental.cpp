// The rules' choices in the transcendentals' values.
#include "model/RuledTranscendental.h"

#include <algorithm>
#include <optional>

#include "model/Arithmetic.h"
#include "model/ArctangentRoundedRatio.h"
#include "model/LogRoundedFirst.h"
#include "model/Operand.h"

namespace x87::model::ruled {
namespace {

// An unmasked underflow's delivery where the result is exact before its
// rounding (fptan's x itself, below 2^-34): scaled into range, inexact as
// the masked one is.
auto ScaledUp(const ExtendedResult& r, ControlWord word) {
  return [r, word](int bias) {
    ExtendedResult scaled = model::Scale(r.value(), Extended80::FromInt32(bias), word);
    scaled.flags = scaled.flags | (r.flags & X87Flag::Precision);
    return scaled;
  };
}

// Below 2^-34 the model gives x itself; the rounded tangent, x + x^3/3 +
// ..., lies within a 2^-68th of x's last place above it: x itself but where
// the rounding goes away from zero, there the next number up in magnitude
// (the largest denormal's the smallest normal, still flagged UE as this
// processor flags it). A power of two this processor gives as it is, and
// so does it on an unmasked underflow, scaled.
ExtendedResult TinyTangentRounded(const ExtendedResult& operand, ControlWord word) {
  const Extended80 x = operand.value();
  const RoundingControl rounding = word.Rounding();
  const bool away = rounding == (x.Negative() ? RoundingControl::Down : RoundingControl::Up);
  if (!away || (x.significand & (x.significand - 1)) == 0) return operand;
  std::uint64_t significand = x.significand + 1;
  auto signExponent = x.signExponent;
  if (significand == 0) {  // past the binade's top
    significand = Extended80::kIntegerBit;
    ++signExponent;
  } else if ((significand & Extended80::kIntegerBit) != 0 && x.BiasedExponent() == 0) {
    signExponent |= 1;
  }
  return {Extended80::FromBits(signExponent, significand), operand.flags, true};
}

constexpr int kTangentIsOperandBelow = -34;

// v times 2^n where that is exact, nothing where it is not.
std::optional<Extended80> ExactlyScaled(Extended80 v, int n, ControlWord word) {
  const ExtendedResult r = Scale(v, Extended80::FromInt32(n), word);
  if (r.flags.Has(X87Flag::Precision) || r.flags.Has(X87Flag::Overflow) ||
      r.flags.Has(X87Flag::Underflow))
    return std::nullopt;
  return r.value();
}

// Below 2^-100, log2(1 + x) is x / ln 2 to far beyond the rounding's 2^-64.
constexpr int kLinearBelow = -100;

// y log2 x and y log2(1 + x) scale with y, and y log2(1 + x) with a tiny
// x: the biased result is the function of the operands scaled, where that
// is exact; elsewhere the masked result scaled, which can be one ulp off.
template <ExtendedResult (*function)(Extended80, Extended80, ControlWord), bool tinyXIsLinear>
ExtendedResult Linear(Extended80 y, Extended80 x, ControlWord word, int bias) {
  const ExtendedResult r = function(y, x, word);
  if (bias == 0) return r;
  if (const auto scaled = ExactlyScaled(y, bias, word)) return function(*scaled, x, word);
  const Operand ux = Classify(x);
  if (tinyXIsLinear && bias > 0 &&
      (ux.kind == OperandClass::Normal || ux.kind == OperandClass::Denormal) &&
      ux.exponent < kLinearBelow) {
    const int onX = std::min(bias, kLinearBelow - 1 - ux.exponent);
    const auto scaledX = ExactlyScaled(x, onX, word);
    const auto scaledY = ExactlyScaled(y, bias - onX, word);
    if (scaledX && scaledY) return function(*scaledY, *scaledX, word);
  }
  return ScaledUp(r, word)(bias);
}

// A finite operand beyond f2xm1's domain, |x| > 1.
bool BeyondTwoToX(Extended80 x) {
  const Operand ux = Classify(x);
  return ux.kind == OperandClass::Normal && ux.exponent >= 0 &&
         !(ux.exponent == 0 && ux.significand == Extended80::kIntegerBit);
}

// fyl2xp1's x at or below -1 with a finite y, not zero.
bool BeyondLogPlusOne(Extended80 y, Extended80 x) {
  const Operand ux = Classify(x), uy = Classify(y);
  return ux.kind == OperandClass::Normal && ux.sign && ux.exponent >= 0 &&
         (uy.kind == OperandClass::Normal || uy.kind == OperandClass::Denormal);
}

}  // namespace

TrigonometricResult Tangent(Extended80 x, ControlWord word, int bias, const ProcessorRules& rules) {
  if (bias != 0) return {ScaledUp(model::Tangent(x, word).result, word)(bias), false};
  const Operand ux = Classify(x);
  // The model's result returned as it is built, where the rule leaves it:
  // a copy through the stack would cost loads that wait on its stores.
  if (!rules.tinyTangentRounded || ux.exponent >= kTangentIsOperandBelow ||
      (ux.kind != OperandClass::Normal && ux.kind != OperandClass::Denormal))
    return model::Tangent(x, word);
  TrigonometricResult t = model::Tangent(x, word);
  t.result = TinyTangentRounded(t.result, word);
  return t;
}

ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word, int bias,
                              const ProcessorRules& rules) {
  if (rules.beyondDomain == BeyondDomain::Indefinite && BeyondTwoToX(x))
    return {kIndefinite, X87Flag::Invalid};
  return model::TwoToXMinusOne(x, word, bias);
}

ExtendedResult Arctangent(Extended80 y, Extended80 x, ControlWord word, int bias,
                          const ProcessorRules& rules) {
  return rules.ratioRoundedFirst && bias == 0 ? ArctangentOfRoundedRatio(y, x, word)
                                              : model::Arctangent(y, x, word, bias);
}

ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word, int bias,
                           const ProcessorRules& rules) {
  if (rules.beyondDomain == BeyondDomain::Indefinite && BeyondLogPlusOne(y, x))
    return {kIndefinite, X87Flag::Invalid};
  return rules.logRoundedFirst ? Linear<YLog2XPlus1OfRoundedLog, true>(y, x, word, bias)
                               : Linear<model::YLog2XPlus1, true>(y, x, word, bias);
}

ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word, int bias,
                      const ProcessorRules& rules) {
  ExtendedResult r = rules.logRoundedFirst
                         ? Linear<YLog2XOfRoundedLog, false>(y, x, word, bias)
                         : Linear<model::YLog2X, false>(y, x, word, bias);
  if (rules.logOfZeroRaisesDenormal && Classify(x).kind == OperandClass::Zero &&
      Classify(y).kind == OperandClass::Denormal)
    r.flags = r.flags | X87Flag::Denormal;
  return r;
}

}  // namespace x87::model::ruled
