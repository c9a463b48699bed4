#pragma once

#include <cstdint>

#include "ProcessorRules.h"
#include "model/Operand.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"
#include "x87/X87Flags.h"
#include "x87/x87.h"

// A handler on compiled code's path, with everything it calls inlined into
// it, the model's operations too: one call from the table's dispatch, the
// operands and results in registers.
#if defined(__GNUC__)
#define X87_UNIT_HOT [[gnu::flatten]]
#else
#define X87_UNIT_HOT
#endif

namespace x87::unit {

// The status word's fields beside the six flags.
inline constexpr std::uint16_t kStackFault = 0x0040;
inline constexpr std::uint16_t kErrorSummary = 0x0080;
inline constexpr std::uint16_t kBusy = 0x8000;
inline constexpr std::uint16_t kTopField = 0x3800;
inline constexpr std::uint16_t kConditionCodes = X87_C0 | X87_C1 | X87_C2 | X87_C3;

// The two bits of the tag word for one register.
enum class Tag : unsigned { Valid = 0, Zero = 1, Special = 2, Empty = 3 };
inline Tag TagOf(Extended80 x) {
  const int field = x.BiasedExponent();
  if (field == 0) return x.significand == 0 ? Tag::Zero : Tag::Special;
  if (field == Extended80::kMaxExponentField) return Tag::Special;
  return (x.significand & Extended80::kIntegerBit) != 0 ? Tag::Valid : Tag::Special;
}

// The bias of an exponent delivered on an unmasked overflow (down) or
// underflow (up).
inline constexpr int kWrapBias = 24576;

// One instruction's view of the state: the stack by ST(i), the words, the
// responses to exceptions that every instruction shares, and the rules of
// the processor it behaves as. The status and tag words (TOP with the
// status) are kept here for the length of the instruction, where the
// compiler keeps them in registers, and written back once, when it goes.
class Unit {
 public:
  explicit Unit(x87_state& s, const ProcessorRules& rules = kAmdZen3)
      : s_(s), rules_(rules), control_(s.control), status_(s.status), tag_(s.tag) {}

  const ProcessorRules& Rules() const { return rules_; }

  int Top() const { return (status_ >> 11) & 7; }
  int Physical(int i) const { return (Top() + i) & 7; }
  bool Empty(int i) const { return TagAt(Physical(i)) == Tag::Empty; }
  Extended80 St(int i) const {
    const x87_f80& r = s_.registers[Physical(i)];
    return Extended80::FromBits(r.sign_exponent, r.significand);
  }
  // ST(i) = x, its tag as its class is.
  void SetSt(int i, Extended80 x) {
    const int physical = Physical(i);
    s_.registers[physical] = {x.significand, x.signExponent};
    SetTag(physical, TagOf(x));
  }
  // TOP down by one, ST(0) = x; TOP up by one, the old ST(0) empty.
  void Push(Extended80 x) {
    SetTop(Top() - 1);
    SetSt(0, x);
  }
  void Pop() {
    Free(0);
    SetTop(Top() + 1);
  }
  void SetTop(int top) {
    status_ = static_cast<std::uint16_t>((status_ & ~kTopField) | (top & 7) << 11);
  }
  void Free(int i) { SetTag(Physical(i), Tag::Empty); }

  ControlWord Word() const { return ControlWord(static_cast<std::uint16_t>(control_)); }
  bool Masked(X87Flag flag) const { return (control_ & static_cast<unsigned>(flag)) != 0; }
  // Every exception masked, as compiled code runs: no response but the
  // flags.
  bool AllMasked() const { return (control_ & X87Flags::kAll) == X87Flags::kAll; }

  // Sets `flags` in the status word, and with them ES and B when any is
  // unmasked (an exception now pending).
  void Raise(X87Flags flags) {
    status_ = static_cast<std::uint16_t>(status_ | flags.Bits());
    if ((status_ & ~control_ & X87Flags::kAll) != 0)
      status_ = static_cast<std::uint16_t>(status_ | kErrorSummary | kBusy);
  }
  // The condition codes in `which` set to `codes`.
  void SetCodes(std::uint16_t which, std::uint16_t codes) {
    status_ = static_cast<std::uint16_t>((status_ & ~which) | (codes & which));
  }
  void SetC1(bool set) { SetCodes(X87_C1, set ? X87_C1 : 0); }

  // A read of an empty register, the stack fault every instruction shares:
  // invalid with SF, C1 clear. Masked, `writeIndefinite` puts the
  // indefinite where the result would go and the instruction pops as it
  // would have; unmasked, nothing else changes.
  template <class WriteIndefinite>
  void StackUnderflow(int pops, WriteIndefinite writeIndefinite);
  void StackUnderflow(int pops) {
    StackUnderflow(pops, [] {});
  }
  // The same with the indefinite for ST(dest).
  void StackUnderflowInto(int dest, int pops = 0) {
    StackUnderflow(pops, [&] { SetSt(dest, model::kIndefinite); });
  }
  // A push onto a full register: invalid with SF and C1 set. Masked, the
  // indefinite is pushed.
  void StackOverflow();
  // Whether a push has room; raises the stack overflow when it has not.
  bool RoomToPush();

  // The responses to an operation's exceptions, one for each place its
  // result goes.
  // No result but codes or flags: `raised` set, and whether the
  // instruction completes (pops, writes what else it writes), which it
  // does unless one of them is unmasked.
  bool Completes(X87Flags raised);
  // A result for ST(dest), from the operation's masked result `r`:
  // invalid, denormal and zero-divide unmasked keep the destination (false);
  // overflow and underflow unmasked deliver `rebiased(bias)`, the result
  // with its exponent biased into range; otherwise `r`. C1 as rounded.
  template <class Rebiased>
  bool Deliver(int dest, ExtendedResult r, Rebiased rebiased);
  bool Deliver(int dest, const ExtendedResult& r) {
    return Deliver(dest, r, [&](int) { return r; });
  }
  // A result for memory: false (nothing written) when any
  // exception but precision is unmasked.
  bool Stores(X87Flags raised, bool tiny, bool roundedUp);

  // The state itself, for the instructions that take it whole (the
  // environment and the images): the words written back first, and not
  // again.
  x87_state& State() {
    WriteBack();
    handedOut_ = true;
    return s_;
  }
  // A Unit of the handler's own, its words read from the state afresh:
  // the dispatch's Unit, which the handler gets by reference, lives in
  // memory, and its words would go through it twice an instruction, a
  // store and a load on every instruction's path to the next; a local one
  // lives in registers. The dispatch's writes nothing back after it.
  Unit Own() {
    handedOut_ = true;
    return Unit(s_, rules_);
  }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  // The words into the state, once, as the instruction ends.
  ~Unit() { WriteBack(); }

 private:
  void WriteBack() {
    if (handedOut_) return;
    s_.status = static_cast<std::uint16_t>(status_);
    s_.tag = static_cast<std::uint16_t>(tag_);
  }

  Tag TagAt(int physical) const { return static_cast<Tag>((tag_ >> (2 * physical)) & 3U); }
  void SetTag(int physical, Tag tag) {
    const unsigned shift = 2U * static_cast<unsigned>(physical);
    tag_ =
        static_cast<std::uint16_t>((tag_ & ~(3U << shift)) | static_cast<unsigned>(tag) << shift);
  }

  x87_state& s_;
  const ProcessorRules& rules_;
  // Each word whole in a machine word: the state's two-byte words side
  // by side, copied or written back as one wider access, would stall the
  // processor's forwarding of one store to the next load.
  const unsigned control_;
  unsigned status_, tag_;
  bool handedOut_ = false;
};

// Whether a delivered result is tiny, as an unmasked underflow sees it: an
// inexact tiny result the masked rounding flagged, or an exact denormal.
inline bool Tiny(const ExtendedResult& r) {
  return r.flags.Has(X87Flag::Underflow) ||
         ((r.value().signExponent & Extended80::kMaxExponentField) == 0 && r.value().significand != 0);
}

template <class WriteIndefinite>
void Unit::StackUnderflow(int pops, WriteIndefinite writeIndefinite) {
  status_ = static_cast<std::uint16_t>(status_ | kStackFault);
  Raise(X87Flag::Invalid);
  SetC1(false);
  if (!Masked(X87Flag::Invalid)) return;
  writeIndefinite();
  for (int i = 0; i < pops; ++i) Pop();
}

template <class Rebiased>
bool Unit::Deliver(int dest, ExtendedResult r, Rebiased rebiased) {
  const X87Flags raised = r.flags;
  if (AllMasked()) {
    SetSt(dest, r.value());
    status_ = static_cast<std::uint16_t>((status_ & ~X87_C1) | raised.Bits() |
                                         (r.roundedUp ? X87_C1 : 0U));
    return true;
  }
  SetC1(false);
  for (const X87Flag kept : {X87Flag::Invalid, X87Flag::Denormal, X87Flag::ZeroDivide})
    if (raised.Has(kept) && !Masked(kept)) {
      Raise(kept);
      return false;
    }
  if (raised.Has(X87Flag::Overflow) && !Masked(X87Flag::Overflow)) {
    r = rebiased(-kWrapBias);
    // Out of range even so (fscale alone gets there): an infinity, rounded
    // up, under every rounding.
    if (r.flags.Has(X87Flag::Overflow)) r = {model::Infinity(r.value().Negative()), r.flags, true};
    r.flags = r.flags | X87Flag::Overflow | (raised & X87Flag::Denormal);
  } else if (!Masked(X87Flag::Underflow) && Tiny(r)) {
    r = rebiased(kWrapBias);
    // Out of range even so (fscale alone gets there): a zero, inexact
    // whatever it lost, under every rounding.
    if (Tiny(r)) r = {model::Zero(r.value().Negative()), r.flags | X87Flag::Precision, false};
    r.flags = r.flags | X87Flag::Underflow | (raised & X87Flag::Denormal);
  }
  SetSt(dest, r.value());
  Raise(r.flags);
  SetC1(r.roundedUp);
  return true;
}

}  // namespace x87::unit
