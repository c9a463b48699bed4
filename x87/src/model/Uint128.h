#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

namespace x87::model {

#if defined(__SIZEOF_INT128__) && !defined(NUMERIC_PORTABLE_UINT128)
#define NUMERIC_NATIVE_UINT128 1
__extension__ typedef unsigned __int128 NativeUint128;
#endif

// A 128-bit unsigned integer as two halves. The wide multiply and divide use
// the compiler's unsigned __int128 where it has one, and portable 64-bit code
// otherwise; both versions are always compiled, so that tests compare them.
struct Uint128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  friend constexpr bool operator==(Uint128, Uint128) = default;
  friend constexpr bool operator<(Uint128 a, Uint128 b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
  constexpr bool IsZero() const { return (hi | lo) == 0; }
  constexpr bool Bit(int n) const { return ((n >= 64 ? hi >> (n - 64) : lo >> n) & 1U) != 0; }
  constexpr int CountLeadingZeros() const {
    return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
  }

#if defined(NUMERIC_NATIVE_UINT128)
  // The compiler's own type, where it has one: its shifts and carries take
  // a few branch-free instructions.
  constexpr NativeUint128 Native() const { return static_cast<NativeUint128>(hi) << 64 | lo; }
  static constexpr Uint128 From(NativeUint128 n) {
    return {static_cast<std::uint64_t>(n >> 64), static_cast<std::uint64_t>(n)};
  }
  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) { return From(a.Native() + b.Native()); }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) { return From(a.Native() - b.Native()); }
#else
  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1U : 0U), lo};
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return {a.hi - b.hi - (a.lo < b.lo ? 1U : 0U), a.lo - b.lo};
  }
#endif
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) { return {a.hi & b.hi, a.lo & b.lo}; }

  // Shifts of 128 or more give zero.
  constexpr Uint128 ShiftLeft(int n) const {
    if (n <= 0) return *this;
    if (n >= 128) return {};
#if defined(NUMERIC_NATIVE_UINT128)
    return From(Native() << n);
#else
    if (n >= 64) return {lo << (n - 64), 0};
    return {hi << n | lo >> (64 - n), lo << n};
#endif
  }
  constexpr Uint128 ShiftRight(int n) const {
    if (n <= 0) return *this;
    if (n >= 128) return {};
#if defined(NUMERIC_NATIVE_UINT128)
    return From(Native() >> n);
#else
    if (n >= 64) return {0, hi >> (n - 64)};
    return {hi >> n, lo >> n | hi << (64 - n)};
#endif
  }
  // The same for 0 <= n < 128 only, without a branch: for shifts whose
  // size no predictor guesses. The compiler's own shifts where it has the
  // type; otherwise the halves move by n mod 64, then swap by a mask when n
  // is 64 or more.
  constexpr Uint128 ShiftLeftUnder128(int n) const {
    assert(n >= 0 && n < 128);
#if defined(NUMERIC_NATIVE_UINT128)
    return From(Native() << n);
#else
    const auto s = static_cast<unsigned>(n) & 63U;
    const std::uint64_t whole = 0 - static_cast<std::uint64_t>((n >> 6) & 1);
    const std::uint64_t high = hi << s | (lo >> 1) >> (63 - s);
    const std::uint64_t low = lo << s;
    return {(high & ~whole) | (low & whole), low & ~whole};
#endif
  }
  constexpr Uint128 ShiftRightUnder128(int n) const {
    assert(n >= 0 && n < 128);
#if defined(NUMERIC_NATIVE_UINT128)
    return From(Native() >> n);
#else
    const auto s = static_cast<unsigned>(n) & 63U;
    const std::uint64_t whole = 0 - static_cast<std::uint64_t>((n >> 6) & 1);
    const std::uint64_t low = lo >> s | (hi << 1) << (63 - s);
    const std::uint64_t high = hi >> s;
    return {high & ~whole, (low & ~whole) | (high & whole)};
#endif
  }

  // The bits below bit n: ones from 0 to n - 1.
  static constexpr Uint128 LowMask(int n) {
    if (n <= 0) return {};
    if (n >= 128) return {~0ULL, ~0ULL};
    return Uint128{0, 1}.ShiftLeft(n) - Uint128{0, 1};
  }
};

Uint128 MultiplyWidePortable(std::uint64_t a, std::uint64_t b);
// (high:low) / divisor, given high < divisor, so the quotient fits 64 bits.
std::uint64_t DivideWidePortable(Uint128 dividend, std::uint64_t divisor, std::uint64_t& remainder);

inline Uint128 MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(NUMERIC_NATIVE_UINT128)
  const NativeUint128 product = static_cast<NativeUint128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return MultiplyWidePortable(a, b);
#endif
}

inline std::uint64_t DivideWide(Uint128 dividend, std::uint64_t divisor, std::uint64_t& remainder) {
  // Callers divide by a normalised significand; a zero here is a broken
  // invariant, stopped before it can become a division trap.
  assert(divisor != 0 && "wide division by zero");
  assert(dividend.hi < divisor && "wide quotient wider than 64 bits");
#if defined(__x86_64__) && !defined(NUMERIC_PORTABLE_UINT128)
  // The processor's own 128-by-64 division, which the compiler does not use
  // for unsigned __int128 (it cannot know that the quotient fits).
  std::uint64_t quotient = 0;
  asm("divq %[divisor]"
      : "=a"(quotient), "=d"(remainder)
      : [divisor] "r"(divisor), "a"(dividend.lo), "d"(dividend.hi)
      : "cc");
  return quotient;
#elif defined(NUMERIC_NATIVE_UINT128)
  const NativeUint128 n = static_cast<NativeUint128>(dividend.hi) << 64 | dividend.lo;
  remainder = static_cast<std::uint64_t>(n % divisor);
  return static_cast<std::uint64_t>(n / divisor);
#else
  return DivideWidePortable(dividend, divisor, remainder);
#endif
}

}  // namespace x87::model
