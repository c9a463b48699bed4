#pragma once

#include <bit>
#include <cstdint>

#include "x87/Extended80.h"

namespace x87::model {

// What the x87 makes of an 80-bit encoding. Unnormals, pseudo-zeros,
// pseudo-infinities and pseudo-NaNs are Unsupported: every operation
// rejects them as invalid. Pseudo-denormals count as denormals.
enum class OperandClass { Zero, Denormal, Normal, Infinity, QuietNaN, SignallingNaN, Unsupported };

struct Operand {
  OperandClass kind;
  bool sign;
  // For denormals and normals: value = significand / 2^63 * 2^exponent, with
  // the significand normalised (bit 63 set) and the exponent unbounded below.
  int exponent = 0;
  std::uint64_t significand = 0;

  bool IsNaN() const {
    return kind == OperandClass::QuietNaN || kind == OperandClass::SignallingNaN;
  }
  bool IsFinite() const { return kind == OperandClass::Denormal || kind == OperandClass::Normal; }
};

// Inline: every operation's general path classifies its operands first.
inline Operand Classify(Extended80 x);

// A normal encoding, tested without classifying: the operations' fast paths
// take these, the common case, and leave every other class to the full path.
constexpr bool IsNormal(Extended80 x) {
  const unsigned field = x.signExponent & Extended80::kMaxExponentField;
  return field - 1U < Extended80::kMaxExponentField - 1U && (x.significand >> 63) != 0;
}

// A NaN, an infinity or an unsupported encoding: a field of all ones, or a
// nonzero field without the integer bit.
constexpr bool NotFinite(Extended80 x) {
  const unsigned field = x.signExponent & Extended80::kMaxExponentField;
  return field == Extended80::kMaxExponentField || (field != 0 && (x.significand >> 63) == 0);
}

inline constexpr Extended80 kIndefinite =
    Extended80::FromBits(Extended80::kSignBit | Extended80::kMaxExponentField,
                         Extended80::kIntegerBit | Extended80::kQuietBit);
inline constexpr int kMinExponent = -16382;
inline constexpr int kMaxExponent = 16383;

constexpr Extended80 Infinity(bool sign) {
  return Extended80::FromBits((sign ? Extended80::kSignBit : 0) | Extended80::kMaxExponentField,
                              Extended80::kIntegerBit);
}
constexpr Extended80 Zero(bool sign) {
  return Extended80::FromBits(sign ? Extended80::kSignBit : 0, 0);
}

inline Operand Classify(Extended80 x) {
  const bool sign = x.Negative();
  const int field = x.BiasedExponent();
  const std::uint64_t significand = x.significand;
  const bool integerBit = (significand & Extended80::kIntegerBit) != 0;
  if (field == Extended80::kMaxExponentField) {
    if (!integerBit) return {OperandClass::Unsupported, sign};
    if ((significand << 1) == 0) return {OperandClass::Infinity, sign};
    const bool quiet = (significand & Extended80::kQuietBit) != 0;
    return {quiet ? OperandClass::QuietNaN : OperandClass::SignallingNaN, sign};
  }
  if (field == 0) {
    if (significand == 0) return {OperandClass::Zero, sign};
    // Denormals and pseudo-denormals alike are read with exponent 1.
    const int shift = std::countl_zero(significand);
    return {OperandClass::Denormal, sign, kMinExponent - shift, significand << shift};
  }
  if (!integerBit) return {OperandClass::Unsupported, sign};
  return {OperandClass::Normal, sign, field - Extended80::kBias, significand};
}

}  // namespace x87::model
