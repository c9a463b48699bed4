// Division: 64 quotient bits in one wide step; the remainder gives the round
// bit and the sticky bit.
#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {

namespace {

// The quotient of two normalised significands: its first 64 bits, then the
// round bit and whether anything is left below it, normalised to bit 127,
// with the exponent it takes. One wide division: the remainder against the
// divisor gives the rest, and no rounding looks below the round bit.
struct Quotient {
  Uint128 significand;
  int exponent;
  bool sticky;
};
Quotient DivideSignificands(std::uint64_t a, std::uint64_t b, int exponent) {
  // The first quotient word lies in [2^63, 2^64): the dividend is a * 2^63
  // when a is not below b, else a * 2^64. Which holds, and each bit below,
  // are coin tosses to a branch predictor: all are selected by masks.
  const unsigned notBelow = a >= b ? 1U : 0U;
  const Uint128 dividend{a >> notBelow, (a << 63) & Where(notBelow)};
  std::uint64_t remainder = 0;
  const std::uint64_t high = DivideWide(dividend, b, remainder);
  // remainder / b in [0, 1): its first bit is set from one half up, and
  // what is left below it is remainder - (b - remainder) or remainder.
  const std::uint64_t toNext = b - remainder;
  const bool half = remainder >= toNext;
  const bool rest = remainder != (toNext & Where(half));
  return {{high, static_cast<std::uint64_t>(half) << 63},
          exponent - 1 + static_cast<int>(notBelow),
          rest};
}

// NaNs, infinities and unsupported encodings, told apart by masks as for
// the multiply.
[[gnu::noinline]] ExtendedResult DivideNotFinite(Extended80 a, Extended80 b) {
  const Traits ta = TraitsOf(a), tb = TraitsOf(b);
  const bool negative = a.Negative() != b.Negative();
  // Otherwise an infinity by an infinity is invalid; else an infinite
  // dividend gives an infinity, an infinite divisor a zero.
  return NotFiniteResult(Rejected(a, ta, b, tb), ta, tb, ta.infinite & tb.infinite,
                         Choose(ta.infinite, Infinity(negative), Zero(negative)));
}

// Every class of operand, out of line as for the multiply.
[[gnu::noinline]] ExtendedResult DivideAnyClass(Extended80 a, Extended80 b, ControlWord word,
                                                int bias) {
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

  const Quotient q = DivideSignificands(ua.significand, ub.significand, ua.exponent - ub.exponent);
  return RoundAndPack(negative, q.exponent + bias, q.significand, q.sticky,
                      SignificandBits(word.Precision()), word.Rounding(), flags);
}

}  // namespace

ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word) {
  if (NotFinite(a) || NotFinite(b)) [[unlikely]]
    return DivideNotFinite(a, b);
  // Two normals, the common case, without the tests for zeros and denormals.
  if (!IsNormal(a) || !IsNormal(b)) [[unlikely]]
    return DivideAnyClass(a, b, word, 0);
  const Quotient q =
      DivideSignificands(a.significand, b.significand, a.BiasedExponent() - b.BiasedExponent());
  return RoundAndPack(a.Negative() != b.Negative(), q.exponent, q.significand, q.sticky,
                      SignificandBits(word.Precision()), word.Rounding(), {});
}

ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word, int bias) {
  return DivideAnyClass(a, b, word, bias);
}

}  // namespace x87::model
