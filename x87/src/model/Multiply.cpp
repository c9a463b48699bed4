// Multiplication: the 128-bit product of the significands is exact; round once.
#include <bit>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {

namespace {

// The product's significand normalised to bit 127, and the exponent it takes.
struct Product {
  Uint128 significand;
  int exponent;
};
Product MultiplySignificands(std::uint64_t a, std::uint64_t b, int exponent) {
  // Both significands lie in [2^63, 2^64): the product in [2^126, 2^128).
  // Normalised by a shift of 0 or 1 without a branch: its top bit is a coin
  // toss that no predictor guesses.
  const Uint128 product = MultiplyWide(a, b);
  const unsigned low = product.Bit(127) ? 0U : 1U;
  return {{product.hi << low | (product.lo >> 63 & low), product.lo << low},
          exponent + 1 - static_cast<int>(low)};
}

// What an encoding is, read from its bits without a branch: each a mask,
// all ones where it holds (whole words, so that the compiler keeps each in
// a register of its own).
struct Traits {
  std::uint64_t unsupported;  // an unnormal, a pseudo-infinity or a pseudo-NaN
  std::uint64_t nan;
  std::uint64_t signalling;
  std::uint64_t zero;
  std::uint64_t denormal;
};
constexpr Traits TraitsOf(Extended80 x) {
  const unsigned field = x.signExponent & Extended80::kMaxExponentField;
  const std::uint64_t top = Where((x.significand >> 63) != 0);
  const std::uint64_t low = Where(field == 0), empty = Where(x.significand == 0);
  const std::uint64_t nan =
      Where(field == Extended80::kMaxExponentField) & top & Where((x.significand << 1) != 0);
  return {~low & ~top, nan, nan & Where((x.significand & Extended80::kQuietBit) == 0), low & empty,
          low & ~empty};
}

// x where `mask` is all ones, else y.
constexpr Extended80 Choose(std::uint64_t mask, Extended80 x, Extended80 y) {
  return Extended80::FromBits(
      static_cast<std::uint16_t>((x.signExponent & mask) | (y.signExponent & ~mask)),
      (x.significand & mask) | (y.significand & ~mask));
}

// NaNs, infinities and unsupported encodings, told apart by masks: no
// predictor guesses which of them comes.
[[gnu::noinline]] ExtendedResult MultiplyNotFinite(Extended80 a, Extended80 b) {
  const Traits ta = TraitsOf(a), tb = TraitsOf(b);
  const std::uint64_t unsupported = ta.unsupported | tb.unsupported;
  const std::uint64_t nan = (ta.nan | tb.nan) & ~unsupported;
  // Of two NaNs the larger significand wins (a quiet one's is the larger),
  // then the positive sign; a number's key of zero loses to any NaN.
  const std::uint64_t keyA = a.significand & ta.nan, keyB = b.significand & tb.nan;
  const std::uint64_t pickA = Where((keyA > keyB) | ((keyA == keyB) & !a.Negative()));
  // Neither unsupported nor a NaN: an infinity times a zero, or else an infinity.
  const std::uint64_t invalid = unsupported | (~(ta.nan | tb.nan) & (ta.zero | tb.zero));
  const Extended80 value =
      Choose(invalid, kIndefinite,
             Choose(nan, Quieted(Choose(pickA, a, b)), Infinity(a.Negative() != b.Negative())));
  const X87Flags flags =
      FlagIf((invalid | ((ta.signalling | tb.signalling) & ~unsupported)) != 0, X87Flag::Invalid) |
      FlagIf((~(unsupported | ta.nan | tb.nan) & (ta.denormal | tb.denormal)) != 0,
             X87Flag::Denormal);
  return {value, flags};
}

// A zero, denormal or normal read without a branch on its class: the
// significand normalised (zero stays zero), its exponent unbiased.
struct Finite {
  std::uint64_t significand;
  int exponent;
  bool denormal;
};
Finite Normalised(Extended80 x) {
  const int field = x.BiasedExponent();
  const int shift = std::countl_zero(x.significand | 1);
  const bool low = field == 0;
  return {x.significand << shift, field + static_cast<int>(low) - shift - Extended80::kBias,
          low && x.significand != 0};
}

// A field of all ones, or a nonzero field without the integer bit.
constexpr bool NotFinite(Extended80 x) {
  const unsigned field = x.signExponent & Extended80::kMaxExponentField;
  return field == Extended80::kMaxExponentField || (field != 0 && (x.significand >> 63) == 0);
}

// Zeros, denormals and normals alike, without a branch on their class but
// for a zero product.
[[gnu::noinline]] ExtendedResult MultiplyFinite(Extended80 a, Extended80 b, ControlWord word,
                                                int bias) {
  const Finite fa = Normalised(a), fb = Normalised(b);
  const X87Flags flags = fa.denormal || fb.denormal ? X87Flags(X87Flag::Denormal) : X87Flags();
  const bool negative = a.Negative() != b.Negative();
  if (fa.significand == 0 || fb.significand == 0) return {Zero(negative), flags};
  const Product p = MultiplySignificands(fa.significand, fb.significand, fa.exponent + fb.exponent);
  return RoundAndPack(negative, p.exponent + bias, p.significand, false,
                      SignificandBits(word.Precision()), word.Rounding(), flags);
}

}  // namespace

ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word) {
  if (NotFinite(a) || NotFinite(b)) [[unlikely]]
    return MultiplyNotFinite(a, b);
  // Two normals, the common case, without the tests for zeros and denormals.
  if (!IsNormal(a) || !IsNormal(b)) [[unlikely]]
    return MultiplyFinite(a, b, word, 0);
  const Product p =
      MultiplySignificands(a.significand, b.significand,
                           a.BiasedExponent() + b.BiasedExponent() - 2 * Extended80::kBias);
  return RoundAndPack(a.Negative() != b.Negative(), p.exponent, p.significand, false,
                      SignificandBits(word.Precision()), word.Rounding(), {});
}

ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word, int bias) {
  if (NotFinite(a) || NotFinite(b)) return MultiplyNotFinite(a, b);
  return MultiplyFinite(a, b, word, bias);
}

}  // namespace x87::model
