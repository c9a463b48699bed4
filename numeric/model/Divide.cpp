// Division: 128 quotient bits in two 64-bit steps, the remainder as sticky.
#include "numeric/model/Arithmetic.h"
#include "numeric/model/Nan.h"
#include "numeric/model/Operand.h"
#include "numeric/model/Rounding.h"

namespace numeric::model {

ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (const auto rejected = RejectedOrNaN(a, ua, b, ub)) return *rejected;
  const bool negative = ua.sign != ub.sign;
  const bool aZero = ua.kind == OperandClass::Zero, bZero = ub.kind == OperandClass::Zero;
  const bool aInfinite = ua.kind == OperandClass::Infinity,
             bInfinite = ub.kind == OperandClass::Infinity;
  if (aZero && bZero) return {kIndefinite, X87Flag::Invalid};
  // Dividing by zero reports the zero divide alone, whatever the dividend.
  if (bZero && !aInfinite) return {Infinity(negative), X87Flag::ZeroDivide};
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  if (aInfinite && bInfinite) return {kIndefinite, flags | X87Flag::Invalid};
  if (aInfinite || bZero) return {Infinity(negative), flags};
  if (bInfinite || aZero) return {Zero(negative), flags};

  // The first quotient word lies in [2^63, 2^64): shift the dividend by 63
  // when its significand is not below the divisor's.
  const bool notBelow = ua.significand >= ub.significand;
  const Uint128 dividend = Uint128{0, ua.significand}.ShiftLeft(notBelow ? 63 : 64);
  std::uint64_t remainder = 0;
  const std::uint64_t high = DivideWide(dividend, ub.significand, remainder);
  const std::uint64_t low = DivideWide(Uint128{remainder, 0}, ub.significand, remainder);
  const int exponent = ua.exponent - ub.exponent - (notBelow ? 0 : 1);
  const Extended80 value = RoundAndPack(negative, exponent, Uint128{high, low}, remainder != 0,
                                        SignificandBits(word.Precision()), word.Rounding(), flags);
  return {value, flags};
}

}  // namespace numeric::model
