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

// NaNs, infinities and unsupported encodings, told apart by masks: no
// predictor guesses which of them comes.
[[gnu::noinline]] ExtendedResult MultiplyNotFinite(Extended80 a, Extended80 b) {
  const Traits ta = TraitsOf(a), tb = TraitsOf(b);
  // Otherwise an infinity times a zero is invalid; else an infinity.
  return NotFiniteResult(Rejected(a, ta, b, tb), ta, tb, ta.zero | tb.zero,
                         Infinity(a.Negative() != b.Negative()));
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
