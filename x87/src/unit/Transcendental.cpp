// The transcendental instructions on the register stack as the processor
// uses it: fsin, fcos and f2xm1 replace ST(0); fptan and fsincos replace it
// and push; fpatan, fyl2x and fyl2xp1 write ST(1) and pop. The values are
// the model's, faithful to the processor's within one unit in the last
// place; the trigonometric ones out of range (|x| >= 2^63) set C2 and
// leave the stack as it was.
#include "model/RuledTranscendental.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

using model::kIndefinite;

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

Pair TangentAndOne(Extended80 x, ControlWord word, int bias, const ProcessorRules& rules) {
  const model::TrigonometricResult t = model::ruled::Tangent(x, word, bias, rules);
  if (bias != 0) return {t.result, {}, false};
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
  const ProcessorRules& rules = u.Rules();
  u.Deliver(0, model::ruled::TwoToXMinusOne(x, word, 0, rules),
            [&](int bias) { return model::ruled::TwoToXMinusOne(x, word, bias, rules); });
}

void Arctangent(Unit& u, const Operation&) {
  IntoSt1(u, [&u](Extended80 y, Extended80 x, ControlWord word, int bias) {
    return model::ruled::Arctangent(y, x, word, bias, u.Rules());
  });
}
void YLog2X(Unit& u, const Operation&) {
  IntoSt1(u, [&u](Extended80 y, Extended80 x, ControlWord word, int bias) {
    return model::ruled::YLog2X(y, x, word, bias, u.Rules());
  });
}
void YLog2XPlus1(Unit& u, const Operation&) {
  IntoSt1(u, [&u](Extended80 y, Extended80 x, ControlWord word, int bias) {
    return model::ruled::YLog2XPlus1(y, x, word, bias, u.Rules());
  });
}

}  // namespace x87::unit
