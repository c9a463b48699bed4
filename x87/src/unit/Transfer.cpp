// Loads, stores and moves between registers: a push needs a free register,
// a read an occupied one; a store to memory writes nothing when an
// exception other than precision is unmasked.
#include "model/Arithmetic.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

using model::kIndefinite;

// What a masked invalid store writes: the integer indefinite (the sign bit
// alone), or the float's quiet NaN indefinite.
std::uint64_t IndefiniteOf(Format format) {
  switch (format) {
    case Format::Float32:
      return 0xFFC00000U;
    case Format::Float64:
      return 0xFFF8000000000000ULL;
    case Format::Int16:
      return 0x8000U;
    case Format::Int32:
      return 0x80000000U;
    case Format::Int64:
      break;
  }
  return 0x8000000000000000ULL;
}

// A float's bits with a zero exponent and a non-zero fraction: tiny however
// exact.
bool Denormal(std::uint64_t bits, Format format) {
  if (format == Format::Float32) return (bits & 0x7F800000U) == 0 && (bits & 0x007FFFFFU) != 0;
  return (bits & 0x7FF0000000000000ULL) == 0 && (bits & 0x000FFFFFFFFFFFFFULL) != 0;
}

StoreResult Stored(Extended80 x, Format format, bool truncate, ControlWord word,
                   Tininess tininess) {
  switch (format) {
    case Format::Float32:
      return model::StoreFloat(x, word, tininess);
    case Format::Float64:
      return model::StoreDouble(x, word, tininess);
    default:
      return model::StoreInteger(x, SizeOf(format) * 8, truncate, word);
  }
}

// fcmov's condition from EFLAGS' CF (bit 0), PF (bit 2) and ZF (bit 6).
bool Holds(Condition condition, std::uint32_t eflags) {
  const bool cf = (eflags & 0x01U) != 0, pf = (eflags & 0x04U) != 0, zf = (eflags & 0x40U) != 0;
  switch (condition) {
    case Condition::Below:
      return cf;
    case Condition::Equal:
      return zf;
    case Condition::BelowOrEqual:
      return cf || zf;
    case Condition::Unordered:
      break;
  }
  return pf;
}

void Free(Unit& u, int i) {
  u.Free(i);
  if (u.Rules().freeClearsC1) u.SetC1(false);
}

}  // namespace

X87_UNIT_HOT void LoadFromMemory(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  if (!u.RoomToPush()) return;
  const Format format = o.is.format;
  // A float through the model's own load, which quiets a signalling NaN
  // (ReadOperand keeps it signalling, for the arithmetic to decide).
  const std::uint64_t bits = o.memory.Read(SizeOf(format));
  const ExtendedResult r = format == Format::Float32
                               ? model::LoadFloat(static_cast<std::uint32_t>(bits))
                           : format == Format::Float64 ? model::LoadDouble(bits)
                                                       : ReadOperand(format, o.memory);
  u.SetC1(false);
  const bool stops = (r.flags.Has(X87Flag::Invalid) && !u.Masked(X87Flag::Invalid)) ||
                     (!u.Rules().denormalLoadsWhenUnmasked && r.flags.Has(X87Flag::Denormal) &&
                      !u.Masked(X87Flag::Denormal));
  if (stops) return u.Raise(r.flags);
  u.Push(r.value());
  u.Raise(r.flags);
}

void LoadExtended(Unit& u, const Operation& o) {
  if (!u.RoomToPush()) return;
  u.SetC1(false);
  u.Push(o.memory.ReadExtended());
}

// An empty source is a fault before a full destination.
X87_UNIT_HOT void LoadRegister(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  if (u.Empty(o.i)) return u.StackUnderflow(0, [&] { u.Push(kIndefinite); });
  const Extended80 x = u.St(o.i);
  if (!u.RoomToPush()) return;
  u.SetC1(false);
  u.Push(x);
}

X87_UNIT_HOT void StoreToMemory(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  const Format format = o.is.format;
  if (u.Empty(0))
    return u.StackUnderflow(o.is.pops,
                            [&] { o.memory.Write(IndefiniteOf(format), SizeOf(format)); });
  const StoreResult r = Stored(u.St(0), format, o.is.truncates, u.Word(), u.Rules().tininess);
  const bool floating = format == Format::Float32 || format == Format::Float64;
  const bool tiny = floating && (r.flags.Has(X87Flag::Underflow) || Denormal(r.bits, format));
  if (!u.Stores(r.flags, tiny, r.roundedUp)) return;
  o.memory.Write(r.bits, SizeOf(format));
  if (o.is.pops != 0) u.Pop();
}

void StoreExtended(Unit& u, const Operation& o) {
  if (u.Empty(0)) return u.StackUnderflow(1, [&] { o.memory.WriteExtended(kIndefinite); });
  u.SetC1(false);
  o.memory.WriteExtended(u.St(0));
  u.Pop();
}

X87_UNIT_HOT void StoreToRegister(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  if (u.Empty(0)) return u.StackUnderflowInto(o.i, o.is.pops);
  u.SetC1(false);
  u.SetSt(o.i, u.St(0));
  if (o.is.pops != 0) u.Pop();
}

template <StoreAlias alias>
void StoreToRegisterAlias(Unit& u, const Operation& o) {
  if (u.Empty(0) && u.Rules().OnlyPops(alias)) {
    u.SetC1(false);
    return u.Pop();
  }
  StoreToRegister(u, o);
}
template void StoreToRegisterAlias<StoreAlias::D9D8>(Unit&, const Operation&);
template void StoreToRegisterAlias<StoreAlias::DFD0>(Unit&, const Operation&);
template void StoreToRegisterAlias<StoreAlias::DFD8>(Unit&, const Operation&);

X87_UNIT_HOT void Exchange(Unit& dispatch, const Operation& o) {
  Unit u = dispatch.Own();
  const int i = o.i;
  const bool empty0 = u.Empty(0), emptyI = u.Empty(i);
  const Extended80 a = empty0 ? kIndefinite : u.St(0), b = emptyI ? kIndefinite : u.St(i);
  const auto exchange = [&] {
    u.SetSt(0, b);
    u.SetSt(i, a);
  };
  if (empty0 || emptyI) return u.StackUnderflow(0, exchange);
  u.SetC1(false);
  exchange();
}

// An empty operand is a fault whatever the condition.
void ConditionalMove(Unit& u, const Operation& o) {
  const bool condition = Holds(o.is.condition, *o.eflags) != o.is.negated;
  if (u.Empty(0) || u.Empty(o.i))
    return u.StackUnderflow(0, [&] {
      if (condition || u.Rules().emptyConditionalMoveWritesAlways) u.SetSt(0, kIndefinite);
    });
  if (condition) u.SetSt(0, u.St(o.i));
}

void FreeRegister(Unit& u, const Operation& o) { Free(u, o.i); }

void FreeRegisterAndPop(Unit& u, const Operation& o) {
  Free(u, o.i);
  u.Pop();
}

}  // namespace x87::unit
