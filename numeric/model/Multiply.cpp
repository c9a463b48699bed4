// Multiplication: the 128-bit product of the significands is exact; round once.
#include "numeric/model/Arithmetic.h"
#include "numeric/model/Nan.h"
#include "numeric/model/Operand.h"
#include "numeric/model/Rounding.h"

namespace numeric::model {

// Special operands are settled in a fixed order: unsupported encodings and NaNs, then infinities,
// then zeros. What is left is finite and non-zero.
ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (const auto rejected = RejectedOrNaN(a, ua, b, ub)) return *rejected;
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  const bool negative = ua.sign != ub.sign;
  const bool aZero = ua.kind == OperandClass::Zero, bZero = ub.kind == OperandClass::Zero;
  const bool aInfinite = ua.kind == OperandClass::Infinity,
             bInfinite = ub.kind == OperandClass::Infinity;
  // Must come before the two tests below: either would give infinity times zero an ordinary
  // result.
  if ((aInfinite && bZero) || (aZero && bInfinite)) return {kIndefinite, flags | X87Flag::Invalid};
  if (aInfinite || bInfinite) return {Infinity(negative), flags};
  if (aZero || bZero) return {Zero(negative), flags};

  Uint128 product = MultiplyWide(ua.significand, ub.significand);
  // Both significands lie in [2^63, 2^64): the product in [2^126, 2^128).
  int exponent = ua.exponent + ub.exponent;
  // RoundAndPack wants bit 127 set. 1.5 * 1.5 gives 9 * 2^124, which has it, so the exponent goes
  // from 0 to 1: 1.125 * 2. 1 * 1 gives 2^126, which is shifted up and keeps exponent 0.
  if (product.Bit(127)) {
    ++exponent;
  } else {
    product = product.ShiftLeft(1);
  }
  const Extended80 value = RoundAndPack(negative, exponent, product, false,
                                        SignificandBits(word.Precision()), word.Rounding(), flags);
  return {value, flags};
}

}  // namespace numeric::model
