#include "unit/Unit.h"

namespace x87::unit {

Tag TagOf(Extended80 x) {
  const int field = x.BiasedExponent();
  if (field == 0) return x.significand == 0 ? Tag::Zero : Tag::Special;
  if (field == Extended80::kMaxExponentField) return Tag::Special;
  return (x.significand & Extended80::kIntegerBit) != 0 ? Tag::Valid : Tag::Special;
}

Extended80 Unit::St(int i) const {
  const x87_f80& r = s_.registers[Physical(i)];
  return Extended80::FromBits(r.sign_exponent, r.significand);
}

void Unit::SetTag(int physical, Tag tag) {
  const unsigned shift = 2U * static_cast<unsigned>(physical);
  s_.tag =
      static_cast<std::uint16_t>((s_.tag & ~(3U << shift)) | static_cast<unsigned>(tag) << shift);
}

void Unit::SetSt(int i, Extended80 x) {
  const int physical = Physical(i);
  s_.registers[physical] = {x.significand, x.signExponent};
  SetTag(physical, TagOf(x));
}

void Unit::SetTop(int top) {
  s_.status = static_cast<std::uint16_t>((s_.status & ~kTopField) | (top & 7) << 11);
}

void Unit::Push(Extended80 x) {
  SetTop(Top() - 1);
  SetSt(0, x);
}

void Unit::Pop() {
  Free(0);
  SetTop(Top() + 1);
}

void Unit::Free(int i) { SetTag(Physical(i), Tag::Empty); }

void Unit::Raise(X87Flags flags) {
  s_.status = static_cast<std::uint16_t>(s_.status | flags.Bits());
  if (!Word().Unmasked(X87Flags::FromBits(s_.status)).None())
    s_.status = static_cast<std::uint16_t>(s_.status | kErrorSummary | kBusy);
}

void Unit::SetCodes(std::uint16_t which, std::uint16_t codes) {
  s_.status = static_cast<std::uint16_t>((s_.status & ~which) | (codes & which));
}

void Unit::StackOverflow() {
  s_.status = static_cast<std::uint16_t>(s_.status | kStackFault);
  Raise(X87Flag::Invalid);
  SetC1(true);
  if (Masked(X87Flag::Invalid)) Push(model::kIndefinite);
}

bool Unit::RoomToPush() {
  if (Empty(7)) return true;
  StackOverflow();
  return false;
}

bool Unit::Completes(X87Flags raised) {
  Raise(raised);
  return Word().Unmasked(raised).None();
}

bool Unit::Stores(X87Flags raised, bool tiny, bool roundedUp) {
  SetC1(false);
  const X87Flags underflow =
      tiny && !Masked(X87Flag::Underflow) ? X87Flags(X87Flag::Underflow) : X87Flags();
  const X87Flags all = raised | underflow;
  // Nothing stored, nothing inexact.
  if (!Word().Unmasked(all & ~X87Flags(X87Flag::Precision)).None()) {
    Raise(all & ~X87Flags(X87Flag::Precision));
    return false;
  }
  Raise(all);
  SetC1(roundedUp);
  return true;
}

}  // namespace x87::unit
