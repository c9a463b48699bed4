#pragma once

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

Operand Classify(Extended80 x);

// A normal encoding, tested without classifying: the operations' fast paths
// take these, the common case, and leave every other class to the full path.
constexpr bool IsNormal(Extended80 x) {
  const unsigned field = x.signExponent & Extended80::kMaxExponentField;
  return field - 1U < Extended80::kMaxExponentField - 1U && (x.significand >> 63) != 0;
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

}  // namespace x87::model
