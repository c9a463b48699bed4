#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace explain::decimal {

// An unsigned integer of any size, for exact conversions between extended
// values and decimals: 32-bit limbs, least significant first, no leading zeros.
class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::uint64_t value);
  // Decimal digits only; throws std::invalid_argument otherwise.
  static BigInt FromDecimal(std::string_view digits);

  bool IsZero() const { return limbs_.empty(); }
  int BitLength() const;
  bool Bit(int index) const;
  // The 64 bits starting at bit `low` (bits above the top read as zero).
  std::uint64_t Bits64(int low) const;

  BigInt& MultiplySmall(std::uint32_t factor);
  BigInt& AddSmall(std::uint32_t addend);
  BigInt& ShiftLeft(int bits);
  BigInt& Add(const BigInt& other);
  // *this -= other; other must not be larger.
  BigInt& Subtract(const BigInt& other);
  // Divides in place, returns the remainder.
  std::uint32_t DivideSmall(std::uint32_t divisor);

  static BigInt PowerOf(std::uint32_t base, int exponent);
  std::string ToDecimal() const;

  friend std::strong_ordering operator<=>(const BigInt& a, const BigInt& b);
  friend bool operator==(const BigInt&, const BigInt&) = default;

 private:
  void Trim();
  std::vector<std::uint32_t> limbs_;
};

// numerator / denominator to `bits` significant bits: the quotient's top
// bits as an integer q of exactly `bits` bits, the power of two it is scaled
// by (quotient = q * 2^scale + something smaller), and whether that
// something is not zero.
struct BinaryQuotient {
  BigInt quotient;
  int scale = 0;
  bool inexact = false;
};
BinaryQuotient DivideToBits(const BigInt& numerator, const BigInt& denominator, int bits);

}  // namespace explain::decimal
