#pragma once

// Fixed-point numbers in one 128-bit two's complement integer, for the
// transcendentals' fast evaluations: n * 2^-f, the fraction bits f chosen
// by each use (Q127 holds [-1, 1), Q126 [-2, 2), Q125 [-4, 4)). A product
// is the exact one shifted right, floored: an error below one unit, which
// each evaluation's bound counts. Straight-line code over fixed widths,
// none of Fixed<W>'s loops.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "model/Precise.h"
#include "model/Rounding.h"
#include "model/Uint128.h"

namespace x87::model::fixed128 {

// The 256-bit product of two unsigned 128-bit integers, shifted right by
// `shift` (0 < shift < 256) and cut to 128 bits.
// Inline everywhere: a call would cost more than the four products.
template <int shift>
[[gnu::always_inline]] inline Uint128 MultiplyShifted(Uint128 a, Uint128 b) {
  static_assert(shift > 0 && shift < 256);
  const Uint128 p0 = MultiplyWide(a.lo, b.lo), p1 = MultiplyWide(a.lo, b.hi);
  const Uint128 p2 = MultiplyWide(a.hi, b.lo), p3 = MultiplyWide(a.hi, b.hi);
  const Uint128 middle = Uint128{0, p0.hi} + Uint128{0, p1.lo} + Uint128{0, p2.lo};
  const Uint128 upper =
      Uint128{0, p1.hi} + Uint128{0, p2.hi} + Uint128{0, p3.lo} + Uint128{0, middle.hi};
  const std::uint64_t w0 = p0.lo, w1 = middle.lo, w2 = upper.lo, w3 = p3.hi + upper.hi;
  // The words from shift/64 up.
  std::uint64_t low = w3, next = 0, top = 0;
  if constexpr (shift < 64) {
    low = w0, next = w1, top = w2;
  } else if constexpr (shift < 128) {
    low = w1, next = w2, top = w3;
  } else if constexpr (shift < 192) {
    low = w2, next = w3;
  }
  constexpr int s = shift % 64;
  if constexpr (s == 0) {
    return {next, low};
  } else {
    return {next >> s | top << (64 - s), low >> s | next << (64 - s)};
  }
}

// The same less the low words' product, for 64 < shift < 128: below the
// exact one by less than 2^(129 - shift) units (3 in all at shift 127, with
// the floor), one product fewer.
template <int shift>
[[gnu::always_inline]] inline Uint128 MultiplyHigh(Uint128 a, Uint128 b) {
  static_assert(shift > 64 && shift < 128);
  const Uint128 p1 = MultiplyWide(a.lo, b.hi), p2 = MultiplyWide(a.hi, b.lo);
  const Uint128 p3 = MultiplyWide(a.hi, b.hi);
  const Uint128 middle = Uint128{0, p1.lo} + Uint128{0, p2.lo};
  const Uint128 upper = p3 + Uint128{0, p1.hi} + Uint128{0, p2.hi} + Uint128{0, middle.hi};
  constexpr int s = shift - 64;
  return {upper.lo >> s | upper.hi << (64 - s), middle.lo >> s | upper.lo << (64 - s)};
}

// An unsigned 128-bit integer times a 64-bit one, shifted right by
// 64 < shift < 128, floored: two products.
template <int shift>
[[gnu::always_inline]] inline Uint128 MultiplyShifted(Uint128 a, std::uint64_t b) {
  static_assert(shift > 64 && shift < 128);
  const Uint128 low = MultiplyWide(a.lo, b), high = MultiplyWide(a.hi, b);
  const Uint128 upper = high + Uint128{0, low.hi};  // the product is upper 2^64 + low.lo
  constexpr int s = shift - 64;
  return {upper.hi >> s, upper.lo >> s | upper.hi << (64 - s)};
}

constexpr bool Negative(Uint128 a) { return (a.hi >> 63) != 0; }
constexpr Uint128 Negate(Uint128 a) { return Uint128{} - a; }
// -a where `negative`, else a, without a branch: the signs of the values a
// fast evaluation meets are as random as its operands'.
constexpr Uint128 NegateIf(bool negative, Uint128 a) {
  const std::uint64_t m = 0 - static_cast<std::uint64_t>(negative);
  return Uint128{a.hi ^ m, a.lo ^ m} + Uint128{0, static_cast<std::uint64_t>(negative)};
}
constexpr Uint128 Magnitude(Uint128 a) { return NegateIf(Negative(a), a); }
// All ones where `a` is negative.
constexpr Uint128 SignMask(Uint128 a) {
  const std::uint64_t m = 0 - (a.hi >> 63);
  return {m, m};
}

// The signed product a b / 2^shift, floored, for shift <= 128: the unsigned
// product less 2^128 times the other operand for each negative one, which
// the shift moves to 2^(128 - shift).
template <int shift>
[[gnu::always_inline]] inline Uint128 Multiply(Uint128 a, Uint128 b) {
  static_assert(shift <= 128);
  const Uint128 correction = (b & SignMask(a)) + (a & SignMask(b));
  return MultiplyShifted<shift>(a, b) - correction.ShiftLeft(128 - shift);
}

// The same on 64-bit numbers: floor(a b / 2^shift), 0 < shift < 128, for
// the small terms of a series, which need no more bits. The compiler's own
// signed product where it has one (one instruction, and the shift): these
// products follow each other.
template <int shift>
[[gnu::always_inline]] inline std::int64_t Multiply64(std::int64_t a, std::int64_t b) {
  static_assert(shift > 0 && shift < 128);
#if defined(NUMERIC_NATIVE_UINT128)
  __extension__ typedef __int128 NativeInt128;
  // Without the empty barrier the compiler folds a product's 64-bit
  // truncation into the next product and multiplies 128 by 128 bits (four
  // instructions for one).
  asm("" : "+r"(a), "+r"(b));
  return static_cast<std::int64_t>(static_cast<NativeInt128>(a) * b >> shift);
#else
  const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
  Uint128 p = MultiplyWide(ua, ub);
  p.hi -= (a < 0 ? ub : 0) + (b < 0 ? ua : 0);
  const std::uint64_t m = 0 - (p.hi >> 63);
  const Uint128 shifted = Uint128{p.hi ^ m, p.lo ^ m}.ShiftRight(shift);
  return static_cast<std::int64_t>(shifted.lo ^ m);
#endif
}

// Arithmetic shift right (floored), 0 <= n < 128.
constexpr Uint128 ShiftRightSigned(Uint128 a, int n) {
  const Uint128 m = SignMask(a);
  const Uint128 flipped{a.hi ^ m.hi, a.lo ^ m.lo};
  const Uint128 shifted = flipped.ShiftRight(n);
  return {shifted.hi ^ m.hi, shifted.lo ^ m.lo};
}

// floor(2^fractionBits / n): a series coefficient, computed here rather
// than written out.
constexpr Uint128 Reciprocal(std::uint64_t n, int fractionBits) {
  Uint128 q;
  Uint128 rest{0, 1};  // the dividend's bits taken so far, less the quotient's multiples of n
  for (int bit = fractionBits; bit-- > 0;) {
    rest = rest.ShiftLeft(1);
    q = q.ShiftLeft(1);
    if (!(rest < Uint128{0, n})) {
      rest = rest - Uint128{0, n};
      q = q + Uint128{0, 1};
    }
  }
  return q;
}

// A signed 64-bit value as 128 bits, shifted left by n.
constexpr Uint128 Widen(std::int64_t a, int n) {
  const auto low = static_cast<std::uint64_t>(a);
  return Uint128{a < 0 ? ~0ULL : 0, low}.ShiftLeft(n);
}

// A Fixed value with `fractionBits` fraction bits, rounded to nearest: its
// own error (a few units of its last bit, far below) and half a unit.
template <int W>
Uint128 FromFixed(const Fixed<W>& f, int fractionBits) {
  const Fixed<W> m = f.Magnitude();
  const int low = Fixed<W>::kFractionBits - fractionBits;
  const Uint128 n =
      Uint128{m.Bits(low + 64, 0), m.Bits(low, 0)} + Uint128{0, (m.Bits(low - 1, 0) & 1U)};
  return f.Negative() ? Negate(n) : n;
}

// A positive 128-bit value times 2^exponent, within 2^errorBits of its
// last bit, as RoundIfDecided takes it.
inline Approximation<2> Approximate(Uint128 magnitude, int exponent, int errorBits) {
  return {{magnitude.lo, magnitude.hi}, exponent, errorBits};
}

// A 128-bit magnitude times a 64-bit one, all 192 bits.
inline Approximation<3> Approximate(Uint128 a, std::uint64_t b, int exponent, int errorBits) {
  const Uint128 low = MultiplyWide(a.lo, b), high = MultiplyWide(a.hi, b);
  const Uint128 middle = high + Uint128{0, low.hi};
  return {{low.lo, middle.lo, middle.hi}, exponent, errorBits};
}

// Two 128-bit magnitudes' product, all 256 bits.
inline Approximation<4> Approximate(Uint128 a, Uint128 b, int exponent, int errorBits) {
  const Uint128 p0 = MultiplyWide(a.lo, b.lo), p1 = MultiplyWide(a.lo, b.hi);
  const Uint128 p2 = MultiplyWide(a.hi, b.lo), p3 = MultiplyWide(a.hi, b.hi);
  const Uint128 middle = Uint128{0, p0.hi} + Uint128{0, p1.lo} + Uint128{0, p2.lo};
  const Uint128 upper =
      Uint128{0, p1.hi} + Uint128{0, p2.hi} + Uint128{0, p3.lo} + Uint128{0, middle.hi};
  return {{p0.lo, middle.lo, upper.lo, p3.hi + upper.hi}, exponent, errorBits};
}

// RoundIfDecided's rounding without its optional result, which would pass
// through memory: `decided` false where the error might change it (the
// result then meaningless). The top 128 bits, from the first one set, hold
// the significand, the half bit and the guard bits it looks at; a value
// whose rounding only the bits below those decide is left undecided, to
// the exact evaluation (and so is one of 128 bits below 2^64, which none of
// the fast evaluations gives).
template <int N>
[[gnu::always_inline]] inline ExtendedResult RoundFast(bool negative, const Approximation<N>& a,
                                                       RoundingControl rounding, bool& decided) {
  const std::uint64_t w2 = a.word[N - 1], w1 = a.word[N - 2];
  std::uint64_t w0 = 0;
  if constexpr (N > 2) {
    w0 = a.word[N - 3];
    if (w2 == 0) {  // the same value in a word fewer
      Approximation<N - 1> lower{{}, a.exponent, a.errorBits};
      for (int i = 0; i < N - 1; ++i) lower.word[i] = a.word[i];
      return RoundFast(negative, lower, rounding, decided);
    }
  }
  decided = false;
  if (w2 == 0) return {};
  const int z = std::countl_zero(w2);
  const Uint128 v =
      z == 0 ? Uint128{w2, w1} : Uint128{w2 << z | w1 >> (64 - z), w1 << z | w0 >> (64 - z)};
  const int top = 64 * N - 1 - z;
  // The error's reach among v's bits; the guard bits run from above it to
  // bit 62, below the half bit.
  const int reach = std::max(a.errorBits - (top - 127), -1);
  const int count = 62 - reach;
  if (count <= 0) return {};
  const std::uint64_t mask = (1ULL << count) - 1;
  const std::uint64_t guard = (v.lo >> (reach + 1)) & mask;
  decided = guard != 0 && guard != mask;
  if (!decided) return {};
  return RoundAndPack(negative, top + a.exponent, Uint128{v.hi, (v.lo & (1ULL << 63)) | 1U}, false,
                      64, rounding, X87Flag::Precision);
}

}  // namespace x87::model::fixed128
