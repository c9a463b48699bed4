/*
 * The shared responses to a push without room, to flags without a register result, and to a store.
 * The bool results tell a handler whether to go on and write or pop.
 */
#include "unit/Unit.h"

namespace x87::unit {

void Unit::StackOverflow() {
  status_ = static_cast<std::uint16_t>(status_ | kStackFault);
  Raise(X87Flag::Invalid);
  // Set after a stack overflow, where StackUnderflow clears it.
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
  // With everything masked no exception can become pending, so Raise's summary check is skipped.
  if (AllMasked()) {
    status_ =
        static_cast<std::uint16_t>((status_ & ~X87_C1) | raised.Bits() | (roundedUp ? X87_C1 : 0U));
    return true;
  }
  SetC1(false);
  // An exact denormal counts as underflow only when underflow is unmasked.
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
