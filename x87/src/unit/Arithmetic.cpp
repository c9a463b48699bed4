// The arithmetic instructions in all their forms, and those on the top of
// the stack alone: each reads its operands (an empty register is a stack
// fault), computes the masked result with the model and delivers it as the
// unit responds to its exceptions.
#include "model/Arithmetic.h"

#include "unit/Instructions.h"
#include "x87/x87.h"

namespace x87::unit {
namespace {

using model::kIndefinite;

// ST(0) with the other operand as `arithmetic` says; with `bias`, the
// result scaled before its rounding.
ExtendedResult Operate(Arithmetic arithmetic, Extended80 top, Extended80 other, ControlWord word,
                       const int* bias) {
  const auto biased = [&](auto plain, auto scaled, Extended80 a, Extended80 b) {
    return bias == nullptr ? plain(a, b, word) : scaled(a, b, word, *bias);
  };
  using Plain = ExtendedResult (*)(Extended80, Extended80, ControlWord);
  using Scaled = ExtendedResult (*)(Extended80, Extended80, ControlWord, int);
  const Plain add = model::Add, subtract = model::Subtract, multiply = model::Multiply,
              divide = model::Divide;
  const Scaled addScaled = model::Add, subtractScaled = model::Subtract,
               multiplyScaled = model::Multiply, divideScaled = model::Divide;
  switch (arithmetic) {
    case Arithmetic::Add:
      return biased(add, addScaled, top, other);
    case Arithmetic::Multiply:
      return biased(multiply, multiplyScaled, top, other);
    case Arithmetic::TopMinusOther:
      return biased(subtract, subtractScaled, top, other);
    case Arithmetic::OtherMinusTop:
      return biased(subtract, subtractScaled, other, top);
    case Arithmetic::TopOverOther:
      return biased(divide, divideScaled, top, other);
    case Arithmetic::OtherOverTop:
      break;
  }
  return biased(divide, divideScaled, other, top);
}

// `sourceFlags`: those a memory operand's conversion raised.
bool Deliver(Unit& u, int dest, Arithmetic arithmetic, Extended80 top, Extended80 other,
             X87Flags sourceFlags) {
  const ControlWord word = u.Word();
  ExtendedResult r = Operate(arithmetic, top, other, word, nullptr);
  r.flags = WithSourceFlags(r.flags, sourceFlags, top, other);
  return u.Deliver(dest, r, [&](int bias) { return Operate(arithmetic, top, other, word, &bias); });
}

// An instruction on ST(0) whose result replaces it.
template <class Compute>
void OnTop(Unit& u, Compute compute) {
  if (u.Empty(0)) return u.StackUnderflowInto(0);
  u.Deliver(0, compute(u.St(0), u.Word()));
}

// fabs and fchs: the sign alone changes, nothing is signalled.
void SignOfTop(Unit& u, ExtendedResult (*sign)(Extended80)) {
  if (u.Empty(0)) return u.StackUnderflowInto(0);
  u.SetSt(0, sign(u.St(0)).value());
  u.SetC1(false);
}

// The condition codes fprem and fprem1 set: all four, but when they reject
// an operand (a NaN, or invalid), C0 and C3 stay as they were.
std::uint16_t RemainderCodesSet(Extended80 a, Extended80 b, const RemainderResult& r) {
  const bool nan = model::Classify(a).IsNaN() || model::Classify(b).IsNaN();
  if (nan || r.flags.Has(X87Flag::Invalid)) return X87_C1 | X87_C2;
  return X87_C0 | X87_C1 | X87_C2 | X87_C3;
}

std::uint16_t RemainderCodes(const RemainderResult& r) {
  return static_cast<std::uint16_t>(
      ((r.quotient & 4U) != 0 ? X87_C0 : 0U) | ((r.quotient & 2U) != 0 ? X87_C3 : 0U) |
      ((r.quotient & 1U) != 0 ? X87_C1 : 0U) | (r.incomplete ? X87_C2 : 0U));
}

void Remainder(Unit& u, bool nearest) {
  if (u.Empty(0) || u.Empty(1)) {
    u.SetCodes(X87_C2, 0);
    return u.StackUnderflowInto(0);
  }
  const Extended80 a = u.St(0), b = u.St(1);
  RemainderResult r = model::PartialRemainder(a, b, nearest, u.Rules());
  if (!u.Completes(r.flags)) return u.SetCodes(X87_C1 | X87_C2, 0);
  // Exact, but tiny: an unmasked underflow delivers it biased up.
  if (!u.Masked(X87Flag::Underflow) && Tiny({r.value(), r.flags})) {
    const Extended80 biased =
        model::Scale(r.value(), Extended80::FromInt32(kWrapBias), u.Word()).value();
    r = {biased, r.quotient, r.incomplete, r.flags | X87Flag::Underflow};
  }
  u.SetSt(0, r.value());
  u.Raise(r.flags);
  u.SetCodes(RemainderCodesSet(a, b, r), RemainderCodes(r));
}

}  // namespace

X87_UNIT_HOT void ArithmeticWithRegister(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  const int dest = o.is.IntoOther() ? o.i : 0;
  if (u.Empty(0) || u.Empty(o.i)) return u.StackUnderflowInto(dest, o.is.pops);
  if (Deliver(u, dest, o.is.arithmetic, u.St(0), u.St(o.i), {}) && o.is.pops != 0) u.Pop();
}

X87_UNIT_HOT void ArithmeticWithMemory(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  if (u.Empty(0)) return u.StackUnderflowInto(0);
  const ExtendedResult source = ReadOperand(o.is.format, o.memory);
  Deliver(u, 0, o.is.arithmetic, u.St(0), source.value(), source.flags);
}

void ChangeSign(Unit& u, const Operation&) { SignOfTop(u, model::ChangeSign); }
void Absolute(Unit& u, const Operation&) { SignOfTop(u, model::Absolute); }
X87_UNIT_HOT void SquareRoot(Unit& dispatch, const Operation&) {
  Unit u = dispatch.Own();
  OnTop(u, model::SquareRoot);
}
void RoundToIntegral(Unit& u, const Operation&) { OnTop(u, model::RoundToIntegral); }
void PartialRemainder(Unit& u, const Operation&) { Remainder(u, false); }
void PartialRemainderNearest(Unit& u, const Operation&) { Remainder(u, true); }

void DecrementTop(Unit& u, const Operation&) {
  u.SetTop(u.Top() - 1);
  u.SetC1(false);
}

void IncrementTop(Unit& u, const Operation&) {
  u.SetTop(u.Top() + 1);
  u.SetC1(false);
}

void Scale(Unit& u, const Operation&) {
  if (u.Empty(0) || u.Empty(1)) return u.StackUnderflowInto(0);
  const Extended80 a = u.St(0), b = u.St(1);
  const ControlWord word = u.Word();
  u.Deliver(0, model::Scale(a, b, word), [&](int bias) { return model::Scale(a, b, word, bias); });
}

// fxtract: the exponent replaces ST(0), the significand is pushed.
void Extract(Unit& u, const Operation&) {
  // An empty ST(0) is a fault before a full ST(7); where masked, both
  // halves are the indefinite.
  if (u.Empty(0))
    return u.StackUnderflow(0, [&] {
      u.SetSt(0, kIndefinite);
      u.Push(kIndefinite);
    });
  if (!u.Empty(7)) {
    u.StackOverflow();
    if (u.Masked(X87Flag::Invalid)) u.SetSt(1, kIndefinite);
    return;
  }
  const ExtractResult r = model::Extract(u.St(0));
  u.SetC1(false);
  if (!u.Completes(r.flags)) return;
  u.SetSt(0, r.exponent);
  u.Push(r.significand);
}

}  // namespace x87::unit
