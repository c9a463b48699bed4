#pragma once

// Fixed-point numbers of W 64-bit words for the transcendental functions:
// the top word the integer part (two's complement), the W - 1 below it the
// fraction. Every operation truncates to the last fraction bit, an error of
// at most one unit there; the functions evaluate at 128 fraction bits first
// and at more only when that does not decide their rounding.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "model/Rounding.h"
#include "model/Uint128.h"
#include "x87/X87Engine.h"

namespace x87::model {

template <int W>
struct Fixed {
  static_assert(W >= 2);
  static constexpr int kFractionBits = 64 * (W - 1);
  std::array<std::uint64_t, W> word{};  // least significant first

  static Fixed Integer(std::int64_t n) {
    Fixed f;
    f.word[W - 1] = static_cast<std::uint64_t>(n);
    return f;
  }
  // magnitude * 2^exponent, truncated to the fraction's last bit.
  static Fixed FromScaled(Uint128 magnitude, int exponent) {
    Fixed f;
    f.word[0] = magnitude.lo;
    f.word[1] = magnitude.hi;
    // Now magnitude * 2^-kFractionBits; shift to its place.
    const int shift = exponent + kFractionBits;
    return shift >= 0 ? f.ShiftLeft(shift) : f.ShiftRight(-shift);
  }

  bool Negative() const { return (word[W - 1] >> 63) != 0; }
  bool IsZero() const {
    for (std::uint64_t w : word)
      if (w != 0) return false;
    return true;
  }

  friend Fixed operator+(const Fixed& a, const Fixed& b) {
    Fixed r;
    unsigned carry = 0;
    for (int i = 0; i < W; ++i) {
      const std::uint64_t s = a.word[i] + b.word[i];
      const unsigned c1 = s < a.word[i] ? 1U : 0U;
      r.word[i] = s + carry;
      carry = c1 | (r.word[i] < s ? 1U : 0U);
    }
    return r;
  }
  Fixed operator-() const {
    Fixed r;
    unsigned carry = 1;
    for (int i = 0; i < W; ++i) {
      r.word[i] = ~word[i] + carry;
      carry = (carry != 0 && r.word[i] == 0) ? 1U : 0U;
    }
    return r;
  }
  friend Fixed operator-(const Fixed& a, const Fixed& b) { return a + -b; }
  Fixed Magnitude() const { return Negative() ? -*this : *this; }

  // 64 bits from bit `low` up: zeros below the first word, `above` past the last.
  std::uint64_t Bits(int low, std::uint64_t above) const {
    const auto at = [&](int w) -> std::uint64_t {
      return w < 0 ? 0 : w >= W ? above : word[static_cast<std::size_t>(w)];
    };
    const int w = low >= 0 ? low / 64 : -((63 - low) / 64);
    const int s = low - 64 * w;
    return s == 0 ? at(w) : (at(w) >> s | at(w + 1) << (64 - s));
  }
  // Arithmetic shifts; a right shift truncates toward minus infinity.
  Fixed ShiftRight(int n) const {
    Fixed r;
    const std::uint64_t fill = Negative() ? ~0ULL : 0;
    for (int i = 0; i < W; ++i) r.word[i] = Bits(64 * i + n, fill);
    return r;
  }
  Fixed ShiftLeft(int n) const {
    Fixed r;
    for (int i = 0; i < W; ++i) r.word[i] = Bits(64 * i - n, 0);
    return r;
  }

  // Times or divided by a small positive integer.
  Fixed Times(std::uint64_t n) const {
    const bool negative = Negative();
    const Fixed m = Magnitude();
    Fixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < W; ++i) {
      const Uint128 p = MultiplyWide(m.word[i], n) + Uint128{0, carry};
      r.word[i] = p.lo;
      carry = p.hi;
    }
    return negative ? -r : r;
  }
  Fixed Over(std::uint64_t n) const {
    const bool negative = Negative();
    const Fixed m = Magnitude();
    Fixed r;
    std::uint64_t remainder = 0;
    for (int i = W - 1; i >= 0; --i) r.word[i] = DivideWide({remainder, m.word[i]}, n, remainder);
    return negative ? -r : r;
  }

  friend Fixed operator*(const Fixed& a, const Fixed& b) {
    const bool negative = a.Negative() != b.Negative();
    const Fixed x = a.Magnitude(), y = b.Magnitude();
    std::array<std::uint64_t, 2 * W> p{};
    for (int i = 0; i < W; ++i) {
      // Most values lie below 1: their integer word adds nothing.
      if (x.word[i] == 0) continue;
      std::uint64_t carry = 0;
      for (int j = 0; j < W; ++j) {
        const Uint128 t =
            MultiplyWide(x.word[i], y.word[j]) + Uint128{0, p[i + j]} + Uint128{0, carry};
        p[i + j] = t.lo;
        carry = t.hi;
      }
      p[i + W] = carry;
    }
    Fixed r;
    for (int i = 0; i < W; ++i) r.word[i] = p[i + W - 1];
    return negative ? -r : r;
  }

  // 1 / d for d >= 2^-60 or so: a 64-bit quotient for a start, then
  // Newton's steps x (2 - d x), each doubling the bits, to the last one.
  Fixed Reciprocal() const {
    const bool negative = Negative();
    const Fixed d = Magnitude();
    int top = 64 * W - 1;
    while (((d.word[top / 64] >> (top % 64)) & 1U) == 0) --top;
    // d = t 2^(top - 63 - kFractionBits), t its upper 64 bits.
    const std::uint64_t t = d.Bits(top - 63, 0);
    std::uint64_t unused = 0;
    const std::uint64_t r = DivideWide({(1ULL << 63) - 1, ~0ULL}, t, unused);  // 2^127 / t
    Fixed x = FromScaled({0, r}, -127 - (top - 63 - kFractionBits));
    const Fixed two = Integer(2);
    for (int bits = 60; bits < kFractionBits + 8; bits *= 2) x = x * (two - d * x);
    return negative ? -x : x;
  }
  friend Fixed operator/(const Fixed& a, const Fixed& b) { return a * b.Reciprocal(); }
  // Unsigned comparison of the words.
  friend bool operator<(const Fixed& a, const Fixed& b) {
    for (int i = W - 1; i >= 0; --i)
      if (a.word[i] != b.word[i]) return a.word[i] < b.word[i];
    return false;
  }
};

// The error every evaluation stays within, in units of its last bit: a
// few units per series term and per constant, for at most a few thousand.
inline constexpr int kErrorBits = 16;

// A power series, sum c_n z^n, for 0 <= |z| < 2^-minimum (minimum >= 0)
// and |c_n| falling: its coefficients to the fraction's last bit, as many
// as any such z needs, and by Horner's rule as many as this z needs.
template <int W>
class PowerSeries {
 public:
  // coefficient(n) gives c_n.
  template <typename Coefficient>
  PowerSeries(int minimum, const Coefficient& coefficient) {
    for (int n = 0;; ++n) {
      const Fixed<W> c = coefficient(n);
      const int scale = Scale(c);
      if (scale - n * minimum < -(Fixed<W>::kFractionBits + 2)) break;
      coefficients_.push_back(c);
      scales_.push_back(scale);
    }
  }
  // The terms beyond those kept add less than a unit of the last bit.
  Fixed<W> operator()(const Fixed<W>& z) const {
    const int k = -Scale(z) - 1;  // |z| < 2^-k
    std::size_t n = 0;
    while (n < coefficients_.size() &&
           scales_[n] - static_cast<int>(n) * k >= -(Fixed<W>::kFractionBits + 2))
      ++n;
    Fixed<W> sum = coefficients_[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) sum = sum * z + coefficients_[i];
    return sum;
  }

 private:
  // floor(log2 |c|); for zero, far below any fraction bit.
  static int Scale(const Fixed<W>& c) {
    const Fixed<W> m = c.Magnitude();
    for (int i = W - 1; i >= 0; --i)
      if (m.word[static_cast<std::size_t>(i)] != 0)
        return 64 * i + 63 - std::countl_zero(m.word[static_cast<std::size_t>(i)]) -
               Fixed<W>::kFractionBits;
    return -(1 << 20);
  }
  std::vector<Fixed<W>> coefficients_;
  std::vector<int> scales_;
};

// A positive number as words (least significant first) times 2^exponent,
// within 2^errorBits units of its last word's last bit of the exact value.
template <int N>
struct Approximation {
  std::array<std::uint64_t, N> word{};
  int exponent = 0;
  int errorBits = 0;
};

// A Fixed's magnitude times an exact integer, the error scaled with it.
template <int W>
Approximation<W + 2> TimesExact(const Fixed<W>& f, Uint128 n, int exponent, int errorBits) {
  Approximation<W + 2> a;
  const Fixed<W> m = f.Magnitude();
  const std::uint64_t factor[2] = {n.lo, n.hi};
  for (int j = 0; j < 2; ++j) {
    std::uint64_t carry = 0;
    for (int i = 0; i < W; ++i) {
      const Uint128 t =
          MultiplyWide(m.word[i], factor[j]) + Uint128{0, a.word[i + j]} + Uint128{0, carry};
      a.word[i + j] = t.lo;
      carry = t.hi;
    }
    a.word[W + j] += carry;
  }
  a.exponent = exponent - Fixed<W>::kFractionBits;
  a.errorBits = errorBits + (128 - n.CountLeadingZeros());
  return a;
}

// The bits of `word` from `low` up, 64 of them (beyond the top, zeros).
template <std::size_t N>
std::uint64_t BitsFrom(const std::array<std::uint64_t, N>& word, int low) {
  // Bits below the first word read as zeros.
  const auto at = [&](int w) -> std::uint64_t {
    return w >= 0 && w < static_cast<int>(N) ? word[static_cast<std::size_t>(w)] : 0;
  };
  const int w = low >= 0 ? low / 64 : -((-low + 63) / 64);
  const int s = low - 64 * w;
  return s == 0 ? at(w) : (at(w) >> s | at(w + 1) << (64 - s));
}

// A positive Fixed times 2^exponent as an approximation.
template <int W>
Approximation<W> Whole(const Fixed<W>& f, int exponent) {
  return {f.Magnitude().word, exponent - Fixed<W>::kFractionBits, kErrorBits};
}

// Where a rounding of `a` to `bits` bits puts its last bit, when the bits
// between the error's reach and the rounding bit decide it (neither all
// zeros nor all ones) or `force` says to round whatever the error; nothing
// for a zero or an undecided rounding.
template <int N>
std::optional<int> DecidedLastBit(const Approximation<N>& a, int bits, bool force) {
  int top = -1;
  for (int i = N - 1; i >= 0 && top < 0; --i)
    if (a.word[static_cast<std::size_t>(i)] != 0)
      top = 64 * i + 63 - std::countl_zero(a.word[static_cast<std::size_t>(i)]);
  if (top < 0) return std::nullopt;
  const int last = top - (bits - 1);
  const int guardLow = a.errorBits + 1, guardHigh = last - 2;
  bool zero = force, one = force;
  for (int at = guardLow; at <= guardHigh && !force; at += 64) {
    const int count = std::min(64, guardHigh - at + 1);
    const std::uint64_t mask = count == 64 ? ~0ULL : (1ULL << count) - 1;
    const std::uint64_t word = BitsFrom(a.word, at) & mask;
    zero |= word != mask;
    one |= word != 0;
  }
  if (!(zero && one)) return std::nullopt;
  return last;
}

// The approximation rounded to 64 bits, when its error cannot change the
// rounding: the bits between the error's reach and the rounding bit are
// neither all zeros nor all ones, so the exact value lies strictly between a
// representable number and a midpoint. Then it is inexact, its direction
// known. Nothing when undecided; `force` rounds it whatever the error.
template <int N>
std::optional<ExtendedResult> RoundIfDecided(bool negative, const Approximation<N>& a,
                                             RoundingControl rounding, bool force) {
  const std::optional<int> decided = DecidedLastBit(a, 64, force);
  if (!decided) return std::nullopt;
  const int last = *decided, top = last + 63;
  const std::uint64_t significand = BitsFrom(a.word, last);
  const std::uint64_t half = (BitsFrom(a.word, last - 1) & 1U) << 63;
  return RoundAndPack(negative, top + a.exponent, Uint128{significand, half | 1U}, false, 64,
                      rounding, X87Flag::Precision);
}

// A value beside an exact one, nearer to it than a 2^-64th of its last
// bit: below it in magnitude or above. significand * 2^(exponent - 63).
inline ExtendedResult BesideExact(bool negative, int exponent, std::uint64_t significand,
                                  bool below, RoundingControl rounding) {
  Uint128 s{significand, 0};
  if (below) {
    s = s - Uint128{0, 1};
    if (!s.Bit(127)) {  // below a power of two: one bit lower
      s = s.ShiftLeft(1);
      --exponent;
    }
  }
  return RoundAndPack(negative, exponent, s, true, 64, rounding, X87Flag::Precision);
}

// 1 / ln 2 and pi to the fraction's last bits, computed once: ln 2 as the
// sum of 1 / (k 2^k), pi by Machin's formula 16 atan(1/5) - 4 atan(1/239).
template <int W>
const Fixed<W>& Ln2() {
  static const Fixed<W> ln2 = [] {
    Fixed<W> sum, power = Fixed<W>::Integer(1);
    for (std::uint64_t k = 1; !(power = power.ShiftRight(1)).IsZero(); ++k)
      sum = sum + power.Over(k);
    return sum;
  }();
  return ln2;
}
template <int W>
Fixed<W> ArctangentOfReciprocal(std::uint64_t n) {
  Fixed<W> sum, power = Fixed<W>::Integer(1).Over(n);
  for (std::uint64_t k = 0; !power.IsZero(); ++k, power = power.Over(n * n)) {
    const Fixed<W> term = power.Over(2 * k + 1);
    sum = (k % 2 == 0) ? sum + term : sum - term;
  }
  return sum;
}
template <int W>
const Fixed<W>& Pi() {
  static const Fixed<W> pi =
      ArctangentOfReciprocal<W>(5).Times(16) - ArctangentOfReciprocal<W>(239).Times(4);
  return pi;
}

// Decided first at 128 fraction bits, then 512, then 2048.
// `evaluate` is a generic lambda (auto width, bool force) -> optional
// result, the width a std::integral_constant.
template <typename Evaluate>
ExtendedResult FirstDecided(const Evaluate& evaluate) {
  if (auto r = evaluate(std::integral_constant<int, 3>{}, false)) return *r;
  if (auto r = evaluate(std::integral_constant<int, 9>{}, false)) return *r;
  if (auto r = evaluate(std::integral_constant<int, 33>{}, false)) return *r;
  // No transcendental value this close to a rounding boundary is known; the
  // 2048-bit value's own rounding stands.
  return *evaluate(std::integral_constant<int, 33>{}, true);
}

}  // namespace x87::model
