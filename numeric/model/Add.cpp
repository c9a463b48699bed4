// Addition and subtraction: align, add or subtract the magnitudes exactly in
// 128 bits with the shifted-out bits kept as sticky, round once.
#include "numeric/model/Arithmetic.h"
#include "numeric/model/Nan.h"
#include "numeric/model/Operand.h"
#include "numeric/model/Rounding.h"

namespace numeric::model {
namespace {

Extended80 RoundOperand(const Operand& x, int bits, RoundingControl rounding, X87Flags& flags) {
  return RoundAndPack(x.sign, x.exponent, Uint128{x.significand, 0}, false, bits, rounding, flags);
}

// Every class of operand. Kept out of line, so that the fast path below
// needs no frame of its own.
[[gnu::noinline]] ExtendedResult AddSigned(Extended80 a, Extended80 b, bool negateB,
                                           ControlWord word) {
  Operand ua = Classify(a), ub = Classify(b);
  if (const auto rejected = RejectedOrNaN(a, ua, b, ub)) return *rejected;
  ub.sign = ub.sign != negateB;
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  const RoundingControl rounding = word.Rounding();
  const int bits = SignificandBits(word.Precision());

  if (ua.kind == OperandClass::Infinity || ub.kind == OperandClass::Infinity) {
    if (ua.kind == ub.kind && ua.sign != ub.sign) return {kIndefinite, flags | X87Flag::Invalid};
    return {Infinity(ua.kind == OperandClass::Infinity ? ua.sign : ub.sign), flags};
  }
  if (ua.kind == OperandClass::Zero && ub.kind == OperandClass::Zero) {
    const bool negative = ua.sign == ub.sign ? ua.sign : rounding == RoundingControl::Down;
    return {Zero(negative), flags};
  }
  // One zero: the other operand, rounded to the precision.
  if (ua.kind == OperandClass::Zero || ub.kind == OperandClass::Zero) {
    const Extended80 value =
        RoundOperand(ua.kind == OperandClass::Zero ? ub : ua, bits, rounding, flags);
    return {value, flags};
  }

  // |big| >= |small| by exponent, then by significand.
  const bool aBigger =
      ua.exponent != ub.exponent ? ua.exponent > ub.exponent : ua.significand >= ub.significand;
  const Operand& big = aBigger ? ua : ub;
  const Operand& small = aBigger ? ub : ua;
  // 62 bits of room below the significands keep the sticky bit far under
  // the rounding position, even after cancellation.
  const Uint128 bigBits = Uint128{0, big.significand}.ShiftLeft(62);
  const Uint128 smallFull = Uint128{0, small.significand}.ShiftLeft(62);
  const int distance = big.exponent - small.exponent;
  const Uint128 smallBits = smallFull.ShiftRight(distance);
  const bool sticky = !(smallFull & Uint128::LowMask(distance)).IsZero();
  Uint128 sum;
  if (big.sign == small.sign) {
    sum = bigBits + smallBits;
  } else {
    sum = bigBits - smallBits;
    if (sticky) sum = sum - Uint128{0, 1};  // the borrow of the bits shifted out
    if (sum.IsZero() && !sticky) return {Zero(rounding == RoundingControl::Down), flags};
  }
  // The result takes the larger magnitude's sign; sum = bits * 2^(big.exponent - 125),
  // normalised to bit 127.
  const int leading = sum.CountLeadingZeros();
  const Extended80 value = RoundAndPack(big.sign, big.exponent + 2 - leading,
                                        sum.ShiftLeft(leading), sticky, bits, rounding, flags);
  return {value, flags};
}

// Two normals at 64 bits, the common case: the steps above without the
// class tests. The order of the operands and the choice of sum or
// difference are coin tosses to a branch predictor, so both are selected
// rather than branched on.
ExtendedResult AddNormals(Extended80 a, Extended80 b, bool negateB, RoundingControl rounding) {
  const int fieldA = a.BiasedExponent(), fieldB = b.BiasedExponent();
  const bool aBigger = (fieldA > fieldB) | ((fieldA == fieldB) & (a.significand >= b.significand));
  // All ones where a is the larger: the selections below are masks, which
  // the compiler keeps free of branches.
  const std::uint64_t pickA = 0 - static_cast<std::uint64_t>(aBigger);
  const std::uint64_t bigSignificand = (a.significand & pickA) | (b.significand & ~pickA);
  const std::uint64_t smallSignificand = (b.significand & pickA) | (a.significand & ~pickA);
  const auto fields = static_cast<std::uint64_t>(fieldA ^ fieldB);
  const int bigField = static_cast<int>(static_cast<std::uint64_t>(fieldB) ^ (fields & pickA));
  const int distance = 2 * bigField - fieldA - fieldB;
  const bool bNegative = b.Negative() != negateB;
  const bool bigNegative = (aBigger & a.Negative()) | (!aBigger & bNegative);
  const bool subtract = a.Negative() != bNegative;
  const Uint128 bigBits{bigSignificand >> 2, bigSignificand << 62};
  const Uint128 smallFull{smallSignificand >> 2, smallSignificand << 62};
  // From 127 on the smaller operand (its top bit at 125) is all sticky; the
  // shifts and the sticky test hold for every distance up to that.
  const int shift = distance < 127 ? distance : 127;
  const Uint128 smallBits = smallFull.ShiftRightUnder128(shift);
  const bool sticky = (shift != 0) & !smallFull.ShiftLeftUnder128((128 - shift) & 127).IsZero();
  const Uint128 total = bigBits + smallBits;
  const Uint128 difference = bigBits - smallBits - Uint128{0, sticky ? 1U : 0U};
  const std::uint64_t pickDifference = 0 - static_cast<std::uint64_t>(subtract);
  const Uint128 sum{total.hi ^ ((total.hi ^ difference.hi) & pickDifference),
                    total.lo ^ ((total.lo ^ difference.lo) & pickDifference)};
  // Only an exact cancellation gives zero.
  if (sum.IsZero()) return {Zero(rounding == RoundingControl::Down), {}};
  const int leading = sum.CountLeadingZeros();
  X87Flags flags;
  const Extended80 value =
      RoundAndPack(bigNegative, bigField - Extended80::kBias + 2 - leading,
                   sum.ShiftLeftUnder128(leading), sticky, 64, rounding, flags);
  return {value, flags};
}

ExtendedResult AddOrSubtract(Extended80 a, Extended80 b, bool negateB, ControlWord word) {
  if (IsNormal(a) && IsNormal(b) && word.Precision() == PrecisionControl::Extended64)
    return AddNormals(a, b, negateB, word.Rounding());
  return AddSigned(a, b, negateB, word);
}

}  // namespace

ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word) {
  return AddOrSubtract(a, b, false, word);
}

ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word) {
  return AddOrSubtract(a, b, true, word);
}

}  // namespace numeric::model
