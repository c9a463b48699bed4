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
// An empty ST(0) faults before a full ST(7); masked, both are the
// indefinite.
template <class Compute>
void TrigonometricPair(Unit& u, Compute compute) {
  if (u.Empty(0)) {
    u.SetCodes(X87_C2, 0);
    return u.StackUnderflow(0, [&] {
      u.SetSt(0, kIndefinite);
      u.Push(kIndefinite);
    });
  }
  if (!u.Empty(7)) {
    u.SetCodes(X87_C2, 0);
    u.StackOverflow();
    if (u.Masked(X87Flag::Invalid)) u.SetSt(1, kIndefinite);
    return;
  }
  const Extended80 x = u.St(0);
  const ControlWord word = u.Word();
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

Pair TangentAndOne(Extended80 x, ControlWord word, int bias) {
  const model::TrigonometricResult t = model::Tangent(x, word);
  if (bias != 0) return {ScaledUp(t.result, word)(bias), {}, false};
  // A NaN (an operand's or the indefinite) goes where the 1.0 would.
  const Extended80 v = t.result.value();
  const bool nan = v.BiasedExponent() == Extended80::kMaxExponentField && (v.significand << 1) != 0;
  const Extended80 second = nan ? v : Extended80::FromInt32(1);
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

}  // namespace

void Sine(Unit& u, const Operation&) { Trigonometric(u, model::Sine); }
void Cosine(Unit& u, const Operation&) {
  Trigonometric(u, [](Extended80 x, ControlWord word, int) { return model::Cosine(x, word); });
}
void SineCosine(Unit& u, const Operation&) { TrigonometricPair(u, SineAndCosine); }
void Tangent(Unit& u, const Operation&) { TrigonometricPair(u, TangentAndOne); }

void TwoToXMinusOne(Unit& u, const Operation&) {
  if (u.Empty(0)) return u.StackUnderflowInto(0);
  const Extended80 x = u.St(0);
  const ControlWord word = u.Word();
  u.Deliver(0, model::TwoToXMinusOne(x, word),
            [&](int bias) { return model::TwoToXMinusOne(x, word, bias); });
}

void Arctangent(Unit& u, const Operation&) { IntoSt1(u, model::Arctangent); }
void YLog2X(Unit& u, const Operation&) { IntoSt1(u, Linear<model::YLog2X, false>); }
void YLog2XPlus1(Unit& u, const Operation&) { IntoSt1(u, Linear<model::YLog2XPlus1, true>); }

}  // namespace x87::unit
