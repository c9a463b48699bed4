// The compares, into the condition codes or into EFLAGS, and the tests of
// ST(0) alone.
#include "model/Arithmetic.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

constexpr std::uint16_t kCompareCodes = X87_C0 | X87_C2 | X87_C3;

// C3 C2 C0: less 001, equal 100, greater 000, unordered 111.
std::uint16_t CodesOf(Comparison outcome) {
  switch (outcome) {
    case Comparison::Less:
      return X87_C0;
    case Comparison::Equal:
      return X87_C3;
    case Comparison::Greater:
      return 0;
    case Comparison::Unordered:
      break;
  }
  return kCompareCodes;
}

// EFLAGS: ZF, PF, CF as C3, C2, C0; OF, SF and AF cleared.
constexpr std::uint32_t kZf = 0x40, kPf = 0x04, kCf = 0x01, kCleared = 0x800 | 0x80 | 0x10;
std::uint32_t EflagsOf(std::uint16_t codes) {
  return ((codes & X87_C3) != 0 ? kZf : 0U) | ((codes & X87_C2) != 0 ? kPf : 0U) |
         ((codes & X87_C0) != 0 ? kCf : 0U);
}

void Pop(Unit& u, int pops) {
  for (int i = 0; i < pops; ++i) u.Pop();
}

ComparisonResult Compare(Extended80 a, Extended80 b, Ordering ordering) {
  return ordering == Ordering::Ordered ? model::Compare(a, b) : model::UnorderedCompare(a, b);
}

// The codes of `r` set (C1 cleared), even when an unmasked exception stops
// the compare; then nothing is popped.
void Compared(Unit& u, const ComparisonResult& r, int pops) {
  u.SetCodes(kCompareCodes | X87_C1, CodesOf(r.outcome));
  if (u.Completes(r.flags)) Pop(u, pops);
}

// An empty operand: unordered, masked or not.
void Unordered(Unit& u, int pops) {
  u.SetCodes(kCompareCodes, kCompareCodes);
  u.StackUnderflow(pops);
}

}  // namespace

X87_UNIT_HOT void CompareWithRegister(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  const int other = o.is.withSt1 ? 1 : o.i;
  if (u.Empty(0) || u.Empty(other)) return Unordered(u, o.is.pops);
  Compared(u, Compare(u.St(0), u.St(other), o.is.ordering), o.is.pops);
}

X87_UNIT_HOT void CompareWithMemory(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  if (u.Empty(0)) return Unordered(u, o.is.pops);
  const ExtendedResult source = ReadOperand(o.is.format, o.memory);
  ComparisonResult r = model::Compare(u.St(0), source.value());
  r.flags = WithSourceFlags(r.flags, source.flags, u.St(0), source.value());
  Compared(u, r, o.is.pops);
}

X87_UNIT_HOT void CompareToEflags(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  std::uint32_t& eflags = *o.eflags;
  const auto set = [&](std::uint16_t codes) {
    eflags = (eflags & ~(kZf | kPf | kCf | kCleared)) | EflagsOf(codes);
  };
  if (u.Empty(0) || u.Empty(o.i)) {
    set(kCompareCodes);
    return u.StackUnderflow(o.is.pops);
  }
  const ComparisonResult r = Compare(u.St(0), u.St(o.i), o.is.ordering);
  set(CodesOf(r.outcome));
  if (!u.Rules().compareToEflagsKeepsC1) u.SetC1(false);
  if (u.Completes(r.flags)) Pop(u, o.is.pops);
}

void Test(Unit& u, const Operation&) {
  if (u.Empty(0)) return Unordered(u, 0);
  Compared(u, model::Compare(u.St(0), Extended80{}), 0);
}

void Examine(Unit& u, const Operation&) {
  // C3 C2 C0 by class, in the order of ValueClass; empty is 101.
  static constexpr std::uint16_t kCodes[] = {0,      X87_C0,         X87_C2, X87_C2 | X87_C0,
                                             X87_C3, X87_C3 | X87_C2};
  const Extended80 x = u.St(0);
  const std::uint16_t codes =
      u.Empty(0) ? X87_C3 | X87_C0 : kCodes[static_cast<int>(model::Examine(x).kind)];
  u.SetCodes(X87_C0 | X87_C1 | X87_C2 | X87_C3,
             static_cast<std::uint16_t>(codes | (x.Negative() ? X87_C1 : 0U)));
}

}  // namespace x87::unit
