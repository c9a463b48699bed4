#pragma once

#include <cstdint>
#include <string>

namespace x87 {

// The six exception flags, at the bit positions they hold in both the x87
// status word and the control word's mask field.
enum class X87Flag : std::uint8_t {
  Invalid = 0x01,
  Denormal = 0x02,
  ZeroDivide = 0x04,
  Overflow = 0x08,
  Underflow = 0x10,
  Precision = 0x20,
};

class X87Flags {
 public:
  static constexpr std::uint8_t kAll = 0x3F;

  constexpr X87Flags() = default;
  constexpr X87Flags(X87Flag flag) : bits_(static_cast<std::uint8_t>(flag)) {}
  static constexpr X87Flags FromBits(unsigned bits) {
    X87Flags flags;
    flags.bits_ = static_cast<std::uint8_t>(bits & kAll);
    return flags;
  }

  constexpr std::uint8_t Bits() const { return bits_; }
  constexpr bool None() const { return bits_ == 0; }
  constexpr bool Has(X87Flag flag) const { return (bits_ & static_cast<std::uint8_t>(flag)) != 0; }

  friend constexpr X87Flags operator|(X87Flags a, X87Flags b) {
    return FromBits(a.bits_ | b.bits_);
  }
  friend constexpr X87Flags operator&(X87Flags a, X87Flags b) {
    return FromBits(a.bits_ & b.bits_);
  }
  friend constexpr X87Flags operator~(X87Flags a) { return FromBits(~a.bits_); }
  friend constexpr bool operator==(X87Flags a, X87Flags b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(X87Flags a, X87Flags b) { return a.bits_ != b.bits_; }

  // The letters "idzoup" of the raised flags in that order, or "-" for none.
  std::string Letters() const;

 private:
  std::uint8_t bits_ = 0;
};

constexpr X87Flags operator|(X87Flag a, X87Flag b) { return X87Flags(a) | X87Flags(b); }

}  // namespace x87
