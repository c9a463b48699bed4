#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

namespace x87 {

// The leading zero bits of a non-zero value, in C++17 as in C++20: the
// compiler's one instruction where it has one.
constexpr int LeadingZeros(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_clzll(x);
#else
  int zeros = 0;
  for (int shift = 32; shift > 0; shift >>= 1)
    if ((x >> (64 - shift)) == 0) {
      zeros += shift;
      x <<= shift;
    }
  return zeros;
#endif
}

// The x87 extended-precision value: sign and 15-bit biased exponent in one
// field, and a 64-bit significand whose integer bit is explicit.
struct Extended80 {
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kSignBit = 0x8000;
  // The exponent field of infinities and NaNs.
  static constexpr std::uint16_t kMaxExponentField = 0x7FFF;
  static constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
  // The top fraction bit: set in a quiet NaN, clear in a signalling one.
  static constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;

  std::uint16_t signExponent = 0;
  std::uint64_t significand = 0;

  static constexpr Extended80 FromBits(std::uint16_t signExponent, std::uint64_t significand) {
    return Extended80{signExponent, significand};
  }

  // Exact: every int32 fits the 64-bit significand.
  static constexpr Extended80 FromInt32(std::int32_t n) {
    if (n == 0) return {};
    const std::uint16_t sign = n < 0 ? kSignBit : 0;
    const std::uint64_t magnitude =
        n < 0 ? 0U - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    const int shift = LeadingZeros(magnitude);
    return {static_cast<std::uint16_t>(sign | (kBias + 63 - shift)), magnitude << shift};
  }

  // Exact for every finite and infinite double, denormals included. A NaN
  // keeps its payload and comes out quiet, as the x87's own load leaves it.
  static constexpr Extended80 FromDoubleBits(std::uint64_t bits) {
    const std::uint16_t sign = (bits >> 63) != 0 ? kSignBit : 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFULL;
    if (exponent == 0x7FF) {
      const std::uint64_t quiet = fraction != 0 ? kQuietBit : 0;
      return {static_cast<std::uint16_t>(sign | kMaxExponentField),
              kIntegerBit | quiet | (fraction << 11)};
    }
    if (exponent == 0) {
      if (fraction == 0) return {sign, 0};
      // A denormal double is fraction * 2^-1074; normalise it.
      const int shift = LeadingZeros(fraction);
      return {static_cast<std::uint16_t>(sign | (kBias + 63 - 1074 - shift)), fraction << shift};
    }
    return {static_cast<std::uint16_t>(sign | (exponent - 1023 + kBias)),
            kIntegerBit | (fraction << 11)};
  }

  static Extended80 FromDouble(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return FromDoubleBits(bits);
  }

  constexpr bool Negative() const { return (signExponent & kSignBit) != 0; }
  constexpr int BiasedExponent() const { return signExponent & kMaxExponentField; }

  friend constexpr bool operator==(const Extended80& a, const Extended80& b) {
    return a.signExponent == b.signExponent && a.significand == b.significand;
  }
  friend constexpr bool operator!=(const Extended80& a, const Extended80& b) { return !(a == b); }

  // "4001:9FFFFFFFFFFFFFFF": the field and the significand in upper-case hex.
  std::string ToString() const;
};

std::ostream& operator<<(std::ostream& out, const Extended80& value);

}  // namespace x87
