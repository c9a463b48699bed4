// Multiplication: the 128-bit product of the significands is exact; round once.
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

// Every class of operand. Kept out of line, so that the fast path below
// needs no frame of its own.
[[gnu::noinline]] ExtendedResult MultiplyAnyClass(Extended80 a, Extended80 b, ControlWord word,
                                                  int bias) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (const auto rejected = RejectedOrNaN(a, ua, b, ub)) return *rejected;
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  const bool negative = ua.sign != ub.sign;
  const bool aZero = ua.kind == OperandClass::Zero, bZero = ub.kind == OperandClass::Zero;
  const bool aInfinite = ua.kind == OperandClass::Infinity,
             bInfinite = ub.kind == OperandClass::Infinity;
  if ((aInfinite && bZero) || (aZero && bInfinite)) return {kIndefinite, flags | X87Flag::Invalid};
  if (aInfinite || bInfinite) return {Infinity(negative), flags};
  if (aZero || bZero) return {Zero(negative), flags};

  const Product p = MultiplySignificands(ua.significand, ub.significand, ua.exponent + ub.exponent);
  return RoundAndPack(negative, p.exponent + bias, p.significand, false,
                      SignificandBits(word.Precision()), word.Rounding(), flags);
}

}  // namespace

ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word) {
  // Two normals, the common case, without the class tests.
  if (!IsNormal(a) || !IsNormal(b)) return MultiplyAnyClass(a, b, word, 0);
  const Product p =
      MultiplySignificands(a.significand, b.significand,
                           a.BiasedExponent() + b.BiasedExponent() - 2 * Extended80::kBias);
  return RoundAndPack(a.Negative() != b.Negative(), p.exponent, p.significand, false,
                      SignificandBits(word.Precision()), word.Rounding(), {});
}

ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word, int bias) {
  return MultiplyAnyClass(a, b, word, bias);
}

}  // namespace x87::model
