// The arithmetic instructions in all their forms, and those on the top of
// the stack alone: each reads its operands (an empty register is a stack
// fault), computes the masked result with the model and delivers it as the
// unit responds to its exceptions.
#include "model/Arithmetic.h"

#include "unit/Instructions.h"
#include "unit/ProcessorRules.h"

namespace x87::unit {
namespace {

using model::kIndefinite;

// ST(0) op other, or other op ST(0) for the reversed forms, by the ModR/M
// reg field; with `bias`, the result scaled before its rounding.
ExtendedResult Operate(unsigned reg, Extended80 top, Extended80 other, ControlWord word,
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
  switch (reg) {
    case 0:
      return biased(add, addScaled, top, other);
    case 1:
      return biased(multiply, multiplyScaled, top, other);
    case 4:
      return biased(subtract, subtractScaled, top, other);
    case 5:
      return biased(subtract, subtractScaled, other, top);
    case 6:
      return biased(divide, divideScaled, top, other);
    default:
      return biased(divide, divideScaled, other, top);
  }
}

// `sourceFlags`: those a memory operand's conversion raised.
bool Deliver(Unit& u, int dest, unsigned reg, Extended80 top, Extended80 other,
             X87Flags sourceFlags) {
  const ControlWord word = u.Word();
  ExtendedResult r = Operate(reg, top, other, word, nullptr);
  r.flags = WithSourceFlags(r.flags, sourceFlags, top, other);
  return u.Deliver(dest, r, [&](int bias) { return Operate(reg, top, other, word, &bias); });
}

// An instruction on ST(0) whose result replaces it.
template <class Compute>
void OnTop(Unit& u, Compute compute) {
  if (u.Empty(0)) {
    if (u.Underflow()) u.SetSt(0, kIndefinite);
    return;
  }
  u.Deliver(0, compute(u.St(0), u.Word()));
}

// fabs and fchs: the sign alone changes, nothing is signalled.
void SignOfTop(Unit& u, ExtendedResult (*sign)(Extended80)) {
  if (u.Empty(0)) {
    if (u.Underflow()) u.SetSt(0, kIndefinite);
    return;
  }
  u.SetSt(0, sign(u.St(0)).value());
  u.SetC1(false);
}

void Scale(Unit& u) {
  if (u.Empty(0) || u.Empty(1)) {
    if (u.Underflow()) u.SetSt(0, kIndefinite);
    return;
  }
  const Extended80 a = u.St(0), b = u.St(1);
  const ControlWord word = u.Word();
  u.Deliver(0, model::Scale(a, b, word), [&](int bias) { return model::Scale(a, b, word, bias); });
}

// fxtract: the exponent replaces ST(0), the significand is pushed.
void Extract(Unit& u) {
  // An empty ST(0) is a fault before a full ST(7); where masked, both
  // halves are the indefinite.
  if (u.Empty(0)) {
    if (u.Underflow()) {
      u.SetSt(0, kIndefinite);
      u.Push(kIndefinite);
    }
    return;
  }
  if (!u.Empty(7)) {
    u.Overflow();
    if (u.Masked(X87Flag::Invalid)) u.SetSt(1, kIndefinite);
    return;
  }
  const ExtractResult r = model::Extract(u.St(0));
  u.SetC1(false);
  if (!u.Word().Unmasked(r.flags).None()) return u.Raise(r.flags);
  u.SetSt(0, r.exponent);
  u.Push(r.significand);
  u.Raise(r.flags);
}

void Remainder(Unit& u, bool nearest) {
  if (u.Empty(0) || u.Empty(1)) {
    u.SetCodes(X87_C2, 0);
    if (u.Underflow()) u.SetSt(0, kIndefinite);
    return;
  }
  const Extended80 a = u.St(0), b = u.St(1);
  RemainderResult r = model::PartialRemainder(a, b, nearest);
  if (!u.Word().Unmasked(r.flags).None()) {
    u.SetCodes(X87_C1 | X87_C2, 0);
    return u.Raise(r.flags);
  }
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

void ArithmeticWithRegister(Unit& u, unsigned reg, int dest, int other, bool pop) {
  if (u.Empty(0) || u.Empty(other)) {
    if (u.Underflow()) {
      u.SetSt(dest, kIndefinite);
      if (pop) u.Pop();
    }
    return;
  }
  if (Deliver(u, dest, reg, u.St(0), u.St(other), {}) && pop) u.Pop();
}

void ArithmeticWithMemory(Unit& u, unsigned reg, Format format, const Memory& m) {
  if (u.Empty(0)) {
    if (u.Underflow()) u.SetSt(0, kIndefinite);
    return;
  }
  const ExtendedResult source = ReadOperand(format, m);
  Deliver(u, 0, reg, u.St(0), source.value(), source.flags);
}

void StackTopInstruction(Unit& u, unsigned modrm) {
  switch (modrm) {
    case 0xE0:
      SignOfTop(u, model::ChangeSign);
      return;
    case 0xE1:
      SignOfTop(u, model::Absolute);
      return;
    case 0xE4:
      Test(u);
      return;
    case 0xE5:
      Examine(u);
      return;
    case 0xF4:
      Extract(u);
      return;
    case 0xF5:
      Remainder(u, true);
      return;
    case 0xF6:
      u.SetTop(u.Top() - 1);
      u.SetC1(false);
      return;
    case 0xF7:
      u.SetTop(u.Top() + 1);
      u.SetC1(false);
      return;
    case 0xF8:
      Remainder(u, false);
      return;
    case 0xFA:
      OnTop(u, model::SquareRoot);
      return;
    case 0xFC:
      OnTop(u, model::RoundToIntegral);
      return;
    case 0xFD:
      Scale(u);
      return;
    default:  // the decoder lets no other through
      return;
  }
}

}  // namespace x87::unit
