// The transcendental instructions on the register stack as the processor
// uses it: fsin, fcos and f2xm1 replace ST(0); fptan and fsincos replace it
// and push; fpatan, fyl2x and fyl2xp1 write ST(1) and pop. The values are
// the model's, faithful to the processor's within one unit in the last
// place; the trigonometric ones out of range (|x| >= 2^63) set C2 and
// leave the stack as it was.
#include "model/Transcendental.h"

#include <algorithm>
#include <optional>

#include "model/Arithmetic.h"
#include "model/ArctangentRoundedRatio.h"
#include "model/LogRoundedFirst.h"
#include "model/Operand.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

using model::kIndefinite;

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

// fsin and fcos (whose result is never tiny).
template <class Compute>
void Trigonometric(Unit& u, Compute compute) {
  if (u.Empty(0)) {
    u.SetCodes(X87_C2, 0);
    return u.StackUnderflowInto(0);
  }
  const Extended80 x = u.St(0);
  const ControlWord word = u.Word();
  const model::TrigonometricResult r = compute(x, word, 0);
  u.SetCodes(X87_C1 | X87_C2, r.outOfRange ? X87_C2 : 0);
  if (r.outOfRange) return;
  u.Deliver(0, r.result, [&](int bias) { return compute(x, word, bias).result; });
}

// fptan and fsincos: the first result replaces ST(0), the second is pushed.
// A stack fault comes first, masked the indefinite in both; which when
// ST(0) is empty and ST(7) full, and whether a full ST(7) faults for an
// operand out of range, as the rules say.
template <class Compute>
void TrigonometricPair(Unit& u, Compute compute) {
  const ProcessorRules& rules = u.Rules();
  const bool empty = u.Empty(0), full = !u.Empty(7);
  if (empty && !(full && rules.pushFault == PushFault::OverflowFirst)) {
    u.SetCodes(X87_C2, 0);
    return u.StackUnderflow(0, [&] {
      u.SetSt(0, kIndefinite);
      u.Push(kIndefinite);
    });
  }
  const Extended80 x = u.St(0);
  const ControlWord word = u.Word();
  if (full && (empty || rules.pushFaultBeforeRange || !compute(x, word, 0).outOfRange)) {
    u.SetCodes(X87_C2, 0);
    u.StackOverflow();
    if (u.Masked(X87Flag::Invalid)) u.SetSt(1, kIndefinite);
    return;
  }
  const auto [first, second, outOfRange] = compute(x, word, 0);
  u.SetCodes(X87_C1 | X87_C2, outOfRange ? X87_C2 : 0);
  if (outOfRange) return;
  if (!u.Deliver(0, first, [&](int bias) { return compute(x, word, bias).first; })) return;
  const bool roundedUp = first.roundedUp;
  u.Push(second.value());
  u.Raise(second.flags);
  u.SetC1(roundedUp);
}

struct Pair {
  ExtendedResult first, second;
  bool outOfRange;
};

bool IsNaN(Extended80 v) {
  return v.BiasedExponent() == Extended80::kMaxExponentField && (v.significand << 1) != 0;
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

Pair TangentAndOne(Extended80 x, ControlWord word, int bias, const ProcessorRules& rules) {
  model::TrigonometricResult t = model::Tangent(x, word);
  if (bias != 0) return {ScaledUp(t.result, word)(bias), {}, false};
  const model::Operand ux = model::Classify(x);
  if (rules.tinyTangentRounded && ux.exponent < kTangentIsOperandBelow &&
      (ux.kind == model::OperandClass::Normal || ux.kind == model::OperandClass::Denormal))
    t.result = TinyTangentRounded(t.result, word);
  // A NaN (an operand's or the indefinite) goes where the 1.0 would, as
  // the rules say.
  const Extended80 v = t.result.value();
  const Extended80 second =
      IsNaN(v) && rules.tangentNanPushesNan ? v : Extended80::FromInt32(1);
  return {t.result, {second, {}}, t.outOfRange};
}

Pair SineAndCosine(Extended80 x, ControlWord word, int bias) {
  const model::SineCosineResult r = model::SineCosine(x, word, bias);
  return {r.sine, r.cosine, r.outOfRange};
}

// fpatan, fyl2x, fyl2xp1: of ST(1) (y) and ST(0) (x), into ST(1), popped.
// `compute(y, x, word, bias)`: the result scaled by 2^bias before its
// rounding, for an unmasked overflow or underflow.
template <class Compute>
void IntoSt1(Unit& u, Compute compute) {
  if (u.Empty(0) || u.Empty(1)) return u.StackUnderflowInto(1, 1);
  const Extended80 y = u.St(1), x = u.St(0);
  const ControlWord word = u.Word();
  if (u.Deliver(1, compute(y, x, word, 0), [&](int bias) { return compute(y, x, word, bias); }))
    u.Pop();
}

// v times 2^n where that is exact, nothing where it is not.
std::optional<Extended80> ExactlyScaled(Extended80 v, int n, ControlWord word) {
  const ExtendedResult r = model::Scale(v, Extended80::FromInt32(n), word);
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
  const model::Operand ux = model::Classify(x);
  if (tinyXIsLinear && bias > 0 &&
      (ux.kind == model::OperandClass::Normal || ux.kind == model::OperandClass::Denormal) &&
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
  const model::Operand ux = model::Classify(x);
  return ux.kind == model::OperandClass::Normal && ux.exponent >= 0 &&
         !(ux.exponent == 0 && ux.significand == Extended80::kIntegerBit);
}

// fyl2xp1's x at or below -1 with a finite y, not zero.
bool BeyondLogPlusOne(Extended80 y, Extended80 x) {
  const model::Operand ux = model::Classify(x), uy = model::Classify(y);
  return ux.kind == model::OperandClass::Normal && ux.sign && ux.exponent >= 0 &&
         (uy.kind == model::OperandClass::Normal || uy.kind == model::OperandClass::Denormal);
}

ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word, int bias,
                           const ProcessorRules& rules) {
  if (rules.beyondDomain == BeyondDomain::Indefinite && BeyondLogPlusOne(y, x))
    return {kIndefinite, X87Flag::Invalid};
  return rules.logRoundedFirst ? Linear<model::YLog2XPlus1OfRoundedLog, true>(y, x, word, bias)
                               : Linear<model::YLog2XPlus1, true>(y, x, word, bias);
}

ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word, int bias,
                      const ProcessorRules& rules) {
  ExtendedResult r = rules.logRoundedFirst
                         ? Linear<model::YLog2XOfRoundedLog, false>(y, x, word, bias)
                         : Linear<model::YLog2X, false>(y, x, word, bias);
  if (rules.logOfZeroRaisesDenormal && model::Classify(x).kind == model::OperandClass::Zero &&
      model::Classify(y).kind == model::OperandClass::Denormal)
    r.flags = r.flags | X87Flag::Denormal;
  return r;
}

}  // namespace

void Sine(Unit& u, const Operation&) { Trigonometric(u, model::Sine); }
void Cosine(Unit& u, const Operation&) {
  Trigonometric(u, [](Extended80 x, ControlWord word, int) { return model::Cosine(x, word); });
}
void SineCosine(Unit& u, const Operation&) { TrigonometricPair(u, SineAndCosine); }
void Tangent(Unit& u, const Operation&) {
  TrigonometricPair(u, [&u](Extended80 x, ControlWord word, int bias) {
    return TangentAndOne(x, word, bias, u.Rules());
  });
}

void TwoToXMinusOne(Unit& u, const Operation&) {
  if (u.Empty(0)) return u.StackUnderflowInto(0);
  const Extended80 x = u.St(0);
  const ControlWord word = u.Word();
  if (u.Rules().beyondDomain == BeyondDomain::Indefinite && BeyondTwoToX(x)) {
    u.Deliver(0, {kIndefinite, X87Flag::Invalid});
    return;
  }
  u.Deliver(0, model::TwoToXMinusOne(x, word),
            [&](int bias) { return model::TwoToXMinusOne(x, word, bias); });
}

void Arctangent(Unit& u, const Operation&) {
  IntoSt1(u, [&u](Extended80 y, Extended80 x, ControlWord word, int bias) {
    return u.Rules().ratioRoundedFirst && bias == 0 ? model::ArctangentOfRoundedRatio(y, x, word)
                                                    : model::Arctangent(y, x, word, bias);
  });
}
void YLog2X(Unit& u, const Operation&) {
  IntoSt1(u, [&u](Extended80 y, Extended80 x, ControlWord word, int bias) {
    return YLog2X(y, x, word, bias, u.Rules());
  });
}
void YLog2XPlus1(Unit& u, const Operation&) {
  IntoSt1(u, [&u](Extended80 y, Extended80 x, ControlWord word, int bias) {
    return YLog2XPlus1(y, x, word, bias, u.Rules());
  });
}

}  // namespace x87::unit
