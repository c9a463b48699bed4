/*
 * Does unsigned arithmetic of any size on a vector of 32-bit limbs, widening to 64 bits to carry
 * from one limb to the next. Zero is the empty vector, and the top limb of any other number is
 * nonzero; BitLength, the comparison and IsZero rely on this, so operations that can clear the top
 * limb end with Trim. DivideToBits builds on the shifts, comparison and subtraction to give a
 * quotient cut to a chosen number of bits, with a flag for what was lost.
 */
#include "explain/decimal/BigInt.h"

#include <algorithm>
#include <stdexcept>

namespace explain::decimal {

BigInt::BigInt(std::uint64_t value) {
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

BigInt BigInt::FromDecimal(std::string_view digits) {
  BigInt n;
  for (const char c : digits) {
    if (c < '0' || c > '9') throw std::invalid_argument("not a decimal digit");
    // Zero stays without limbs through both steps, so leading zeros in the text leave no trace.
    n.MultiplySmall(10).AddSmall(static_cast<std::uint32_t>(c - '0'));
  }
  return n;
}

void BigInt::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

int BigInt::BitLength() const {
  if (limbs_.empty()) return 0;
  // The top limb is nonzero, which ends the search. For 2^32 the limbs are 0 and 1: top falls to
  // 1, and the result is 32 + 1 = 33.
  int top = 32;
  while ((limbs_.back() >> (top - 1)) == 0) --top;
  return static_cast<int>(32 * (limbs_.size() - 1)) + top;
}

bool BigInt::Bit(int index) const {
  const auto limb = static_cast<std::size_t>(index / 32);
  return index >= 0 && limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1U) != 0;
}

std::uint64_t BigInt::Bits64(int low) const {
  std::uint64_t bits = 0;
  for (int i = 63; i >= 0; --i) bits = bits << 1 | (Bit(low + i) ? 1U : 0U);
  return bits;
}

BigInt& BigInt::MultiplySmall(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs_) {
    // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is still below 2^64.
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  // A factor of zero clears every limb, and zero must have none.
  Trim();
  return *this;
}

BigInt& BigInt::AddSmall(std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::size_t i = 0; carry != 0; ++i) {
    if (i == limbs_.size()) limbs_.push_back(0);
    const std::uint64_t sum = std::uint64_t{limbs_[i]} + carry;
    limbs_[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  return *this;
}

BigInt& BigInt::ShiftLeft(int bits) {
  if (IsZero() || bits <= 0) return *this;
  const auto whole = static_cast<std::size_t>(bits / 32);
  const int part = bits % 32;
  limbs_.insert(limbs_.begin(), whole, 0);
  // With part at 0 the carry would need a shift by 32, which is undefined for a 32-bit limb.
  if (part != 0) {
    std::uint32_t carry = 0;
    for (std::size_t i = whole; i < limbs_.size(); ++i) {
      const std::uint32_t next = limbs_[i] >> (32 - part);
      limbs_[i] = limbs_[i] << part | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  return *this;
}

BigInt& BigInt::Add(const BigInt& other) {
  if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t sum =
        std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
    limbs_[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  return *this;
}

BigInt& BigInt::Subtract(const BigInt& other) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::int64_t difference = std::int64_t{limbs_[i]} - borrow -
                              (i < other.limbs_.size() ? std::int64_t{other.limbs_[i]} : 0);
    borrow = difference < 0 ? 1 : 0;
    // A negative difference borrows 2^32 from the next limb: 0 - 1 becomes 0xFFFFFFFF with borrow
    // 1. A borrow left after the top limb is lost, hence the rule that other is not larger.
    limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
  }
  Trim();
  return *this;
}

std::uint32_t BigInt::DivideSmall(std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    // rest is below divisor, so each partial quotient fits in one limb.
    const std::uint64_t current = rest << 32 | limbs_[i];
    limbs_[i] = static_cast<std::uint32_t>(current / divisor);
    rest = current % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(rest);
}

BigInt BigInt::PowerOf(std::uint32_t base, int exponent) {
  BigInt n(1);
  for (int i = 0; i < exponent; ++i) n.MultiplySmall(base);
  return n;
}

std::string BigInt::ToDecimal() const {
  if (IsZero()) return "0";
  BigInt rest = *this;
  std::string digits;
  while (!rest.IsZero()) {
    std::uint32_t chunk = rest.DivideSmall(1000000000);
    // Digits come out lowest first, and each chunk is padded to nine: 1000000005 gives
    // "500000000", then "100000000". The padding of the last chunk is stripped before the
    // reversal.
    for (int i = 0; i < 9; ++i, chunk /= 10) digits += static_cast<char>('0' + chunk % 10);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::strong_ordering operator<=>(const BigInt& a, const BigInt& b) {
  // More limbs means a larger number only because the top limb is never zero.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
  for (std::size_t i = a.limbs_.size(); i-- > 0;)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
  return std::strong_ordering::equal;
}

BinaryQuotient DivideToBits(const BigInt& numerator, const BigInt& denominator, int bits) {
  // Scale the numerator so that the quotient has bits + 1 bits or more, then
  // divide a bit at a time, keeping the top `bits`.
  const int shift = std::max(0, bits + 1 + denominator.BitLength() - numerator.BitLength());
  BigInt scaled = numerator;
  scaled.ShiftLeft(shift);
  BigInt rest;
  BigInt quotient;
  for (int i = scaled.BitLength() - 1; i >= 0; --i) {
    rest.ShiftLeft(1);
    if (scaled.Bit(i)) rest.AddSmall(1);
    quotient.ShiftLeft(1);
    // rest was below denominator before the doubling, so one subtraction at most brings it back
    // under.
    if (!(rest < denominator)) {
      rest.Subtract(denominator);
      quotient.AddSmall(1);
    }
  }
  BinaryQuotient result{quotient, -shift, !rest.IsZero()};
  const int extra = result.quotient.BitLength() - bits;
  if (extra > 0) {
    BigInt top;
    for (int i = result.quotient.BitLength() - 1; i >= extra; --i) {
      top.ShiftLeft(1);
      if (result.quotient.Bit(i)) top.AddSmall(1);
    }
    // A one among the cut bits counts as a loss even when the division itself left no rest.
    for (int i = 0; i < extra; ++i) result.inexact = result.inexact || result.quotient.Bit(i);
    result.quotient = top;
    result.scale += extra;
  }
  return result;
}

}  // namespace explain::decimal
