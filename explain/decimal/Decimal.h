#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "explain/decimal/BigInt.h"
#include "x87/Extended80.h"

namespace explain::decimal {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// An exact decimal: (-1)^negative * digits * 10^exponent.
struct Decimal {
  bool negative = false;
  BigInt digits;
  int exponent = 0;

  // "-12.5", "0.001", "3e-7", "1E20"; nothing for any other text.
  static std::optional<Decimal> Parse(std::string_view text);
  // The exact value of a finite extended value (an extended value is a
  // dyadic rational, so its decimal expansion ends); nothing for an
  // infinity, a NaN or an unsupported encoding.
  static std::optional<Decimal> Of(Extended80 x);

  // Every digit, in positional notation: "4.99999999999999999956631913...".
  std::string ToString() const;
  // At most `significant` significant digits, cut (not rounded) with "..."
  // marking the cut, and with a power of ten ("3.6e-4951") below 1e-30 or
  // from 1e41 on; 0 for every digit, always positional.
  std::string ToString(int significant) const;

  // Rounded to a multiple of 10^digit, halves away from zero.
  Decimal RoundedTo(int digit) const;
  Decimal Minus(const Decimal& other) const;
  bool IsZero() const { return digits.IsZero(); }
  friend bool operator==(const Decimal& a, const Decimal& b);
};

// The extended value nearest to the decimal, ties to even, as the x87 would
// round the exact value under round to nearest; nothing when it lies beyond
// the largest finite extended value. Exact integer arithmetic on every host.
std::optional<Extended80> NearestExtended(const Decimal& value);

}  // namespace explain::decimal
