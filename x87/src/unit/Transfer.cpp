// Loads, stores and moves between registers: a push needs a free register,
// a read an occupied one; a store to memory writes nothing when an
// exception other than precision is unmasked.
#include "model/Arithmetic.h"
#include "unit/Instructions.h"
#include "unit/ProcessorRules.h"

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

StoreResult Stored(Extended80 x, Format format, bool truncate, ControlWord word) {
  switch (format) {
    case Format::Float32:
      return model::StoreFloat(x, word);
    case Format::Float64:
      return model::StoreDouble(x, word);
    default:
      return model::StoreInteger(x, SizeOf(format) * 8, truncate, word);
  }
}

}  // namespace

void LoadFromMemory(Unit& u, Format format, const Memory& m) {
  if (!u.RoomToPush()) return;
  // A float through the model's own load, which quiets a signalling NaN
  // (ReadOperand keeps it signalling, for the arithmetic to decide).
  const std::uint64_t bits = m.Read(SizeOf(format));
  const ExtendedResult r = format == Format::Float32
                               ? model::LoadFloat(static_cast<std::uint32_t>(bits))
                           : format == Format::Float64 ? model::LoadDouble(bits)
                                                       : ReadOperand(format, m);
  u.SetC1(false);
  const bool stops = (r.flags.Has(X87Flag::Invalid) && !u.Masked(X87Flag::Invalid)) ||
                     (!kDenormalLoadsWhenUnmasked && r.flags.Has(X87Flag::Denormal) &&
                      !u.Masked(X87Flag::Denormal));
  if (stops) return u.Raise(r.flags);
  u.Push(r.value());
  u.Raise(r.flags);
}

void LoadExtended(Unit& u, const Memory& m) {
  if (!u.RoomToPush()) return;
  u.SetC1(false);
  u.Push(m.ReadExtended());
}

// An empty source is a fault before a full destination.
void LoadRegister(Unit& u, int i) {
  if (u.Empty(i)) {
    if (u.Underflow()) u.Push(kIndefinite);
    return;
  }
  const Extended80 x = u.St(i);
  if (!u.RoomToPush()) return;
  u.SetC1(false);
  u.Push(x);
}

void StoreToMemory(Unit& u, Format format, bool truncate, bool pop, const Memory& m) {
  if (u.Empty(0)) {
    if (u.Underflow()) {
      m.Write(IndefiniteOf(format), SizeOf(format));
      if (pop) u.Pop();
    }
    return;
  }
  const StoreResult r = Stored(u.St(0), format, truncate, u.Word());
  const bool floating = format == Format::Float32 || format == Format::Float64;
  const bool tiny = floating && (r.flags.Has(X87Flag::Underflow) || Denormal(r.bits, format));
  if (!u.Stores(r.flags, tiny, r.roundedUp)) return;
  m.Write(r.bits, SizeOf(format));
  if (pop) u.Pop();
}

void StoreExtended(Unit& u, const Memory& m) {
  if (u.Empty(0)) {
    if (u.Underflow()) {
      m.WriteExtended(kIndefinite);
      u.Pop();
    }
    return;
  }
  u.SetC1(false);
  m.WriteExtended(u.St(0));
  u.Pop();
}

void StoreToRegister(Unit& u, int i, bool pop) {
  if (u.Empty(0)) {
    if (u.Underflow()) {
      u.SetSt(i, kIndefinite);
      if (pop) u.Pop();
    }
    return;
  }
  u.SetC1(false);
  u.SetSt(i, u.St(0));
  if (pop) u.Pop();
}

void StoreToRegisterAlias(Unit& u, int i) {
  if (u.Empty(0) && EmptyTopOnlyPops(StoreAlias::D9D8)) {
    u.SetC1(false);
    return u.Pop();
  }
  StoreToRegister(u, i, true);
}

void Exchange(Unit& u, int i) {
  const bool empty0 = u.Empty(0), emptyI = u.Empty(i);
  const Extended80 a = empty0 ? kIndefinite : u.St(0), b = emptyI ? kIndefinite : u.St(i);
  if ((empty0 || emptyI) && !u.Underflow()) return;
  if (!empty0 && !emptyI) u.SetC1(false);
  u.SetSt(0, b);
  u.SetSt(i, a);
}

// An empty operand is a fault whatever the condition.
void ConditionalMove(Unit& u, int i, bool condition) {
  if (u.Empty(0) || u.Empty(i)) {
    if (u.Underflow() && (condition || kEmptyConditionalMoveWritesAlways)) u.SetSt(0, kIndefinite);
    return;
  }
  if (condition) u.SetSt(0, u.St(i));
}

}  // namespace x87::unit
