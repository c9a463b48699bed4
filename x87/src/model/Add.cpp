// Addition and subtraction: align, add or subtract the magnitudes exactly in
// 128 bits with the shifted-out bits kept as sticky, round once.
#include <bit>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

ExtendedResult RoundOperand(const Operand& x, int bits, RoundingControl rounding, X87Flags raised,
                            int bias) {
  return RoundAndPack(x.sign, x.exponent + bias, Uint128{x.significand, 0}, false, bits, rounding,
                      raised);
}

// NaNs, infinities and unsupported encodings, told apart by masks: no
// predictor guesses which of them comes.
template <bool negateB>
[[gnu::noinline]] ExtendedResult AddNotFinite(Extended80 a, Extended80 b) {
  const Traits ta = TraitsOf(a), tb = TraitsOf(b);
  const bool negativeA = a.Negative(), negativeB = b.Negative() != negateB;
  // Otherwise infinities of opposite signs are invalid; else the infinite operand.
  return NotFiniteResult(Rejected(a, ta, b, tb), ta, tb,
                         ta.infinite & tb.infinite & Where(negativeA != negativeB),
                         Choose(ta.infinite, Infinity(negativeA), Infinity(negativeB)));
}

// Every class of operand. Kept out of line, so that the fast path below
// needs no frame of its own (and the sign as a template argument, so that
// the call to it is a jump).
template <bool negateB>
[[gnu::noinline]] ExtendedResult AddSigned(Extended80 a, Extended80 b, ControlWord word, int bias) {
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
  if (ua.kind == OperandClass::Zero || ub.kind == OperandClass::Zero)
    return RoundOperand(ua.kind == OperandClass::Zero ? ub : ua, bits, rounding, flags, bias);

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
  return RoundAndPack(big.sign, big.exponent + 2 - leading + bias, sum.ShiftLeft(leading), sticky,
                      bits, rounding, flags);
}

// Two normals at 64 bits, the common case: the steps above without the
// class tests, in 64-bit words. `big` has the larger exponent; the smaller
// operand is aligned to it in two words, big's significand in the upper:
// from 127 bits on it is only a sticky bit, and bits shifted past the low
// word are kept as a sticky bit in its last one, far below the rounding
// position.
struct Aligned {
  std::uint64_t big;
  Uint128 small;
  unsigned signExponent;  // big's
};

[[gnu::always_inline]] inline Aligned Align(Extended80 a, unsigned signExponentA, Extended80 b,
                                            unsigned signExponentB) {
  const unsigned fieldA = signExponentA & Extended80::kMaxExponentField;
  const unsigned fieldB = signExponentB & Extended80::kMaxExponentField;
  // Which exponent is larger is a coin toss to a branch predictor: the
  // operands are swapped by a mask (all ones when b is the larger).
  const std::uint64_t pickB = Where(fieldB > fieldA);
  const std::uint64_t swapped = (a.significand ^ b.significand) & pickB;
  const std::uint64_t small = b.significand ^ swapped;
  const int difference = static_cast<int>(fieldA) - static_cast<int>(fieldB);
  const auto distance =
      static_cast<unsigned>((difference ^ static_cast<int>(pickB)) - static_cast<int>(pickB));
  const unsigned shift = distance < 127 ? distance : 127;
  Uint128 aligned = Uint128{small, 0}.ShiftRightUnder128(static_cast<int>(shift));
  aligned.lo |= ((shift > 64) & ((small << ((128 - shift) & 63U)) != 0)) ? 1U : 0U;
  return {a.significand ^ swapped, aligned,
          static_cast<unsigned>(signExponentA ^ ((signExponentA ^ signExponentB) & pickB))};
}

// Same signs: the magnitudes add; a sum that carries out is halved, its
// last bit kept as sticky.
[[gnu::always_inline]] inline ExtendedResult AddMagnitudes(const Aligned& x,
                                                           RoundingControl rounding) {
  std::uint64_t hi = 0;
  const unsigned carry = __builtin_add_overflow(x.big, x.small.hi, &hi) ? 1U : 0U;
  const std::uint64_t lo = (x.small.lo >> carry) | (x.small.lo & carry) | ((hi & carry) << 63);
  hi = (hi >> carry) | (static_cast<std::uint64_t>(carry) << 63);
  const int exponent = static_cast<int>(x.signExponent & Extended80::kMaxExponentField) -
                       Extended80::kBias + static_cast<int>(carry);
  return Round64((x.signExponent & Extended80::kSignBit) != 0, exponent, Uint128{hi, lo}, rounding);
}

// Opposite signs: the magnitudes subtract. The difference is negative only
// with equal exponents, the low word then zero; it cancels to the low word
// or to nothing only with exponents at most one apart, where it is exact.
[[gnu::always_inline]] inline ExtendedResult SubtractMagnitudes(const Aligned& x,
                                                                RoundingControl rounding) {
  std::uint64_t lo = 0 - x.small.lo;
  std::uint64_t hi = 0;
  const bool negative = __builtin_sub_overflow(x.big, x.small.hi + (lo != 0 ? 1U : 0U), &hi);
  hi = (hi ^ Where(negative)) + (negative ? 1U : 0U);
  int exponent =
      static_cast<int>(x.signExponent & Extended80::kMaxExponentField) - Extended80::kBias;
  if (hi == 0) {
    if (lo == 0) return {Zero(rounding == RoundingControl::Down), {}};
    hi = lo;
    lo = 0;
    exponent -= 64;
  }
  const int leading = std::countl_zero(hi);
  hi = hi << leading | (lo >> 1) >> (63 - leading);
  lo <<= leading;
  return Round64(((x.signExponent & Extended80::kSignBit) != 0) != negative, exponent - leading,
                 Uint128{hi, lo}, rounding);
}

[[gnu::always_inline]] inline ExtendedResult AddNormals(Extended80 a, Extended80 b, bool negateB,
                                                        RoundingControl rounding) {
  const unsigned signExponentA = a.signExponent;
  const unsigned signExponentB = b.signExponent ^ (negateB ? Extended80::kSignBit : 0U);
  const Aligned x = Align(a, signExponentA, b, signExponentB);
  if (((signExponentA ^ signExponentB) & Extended80::kSignBit) != 0)
    return SubtractMagnitudes(x, rounding);
  return AddMagnitudes(x, rounding);
}

constexpr bool Normals64(Extended80 a, Extended80 b, ControlWord word) {
  return IsNormal(a) && IsNormal(b) && word.Precision() == PrecisionControl::Extended64;
}

}  // namespace

// The general case is called from here rather than from inside the inlined
// fast path, where it would cost that path a frame.
ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word) {
  if (NotFinite(a) || NotFinite(b)) [[unlikely]]
    return AddNotFinite<false>(a, b);
  if (!Normals64(a, b, word)) [[unlikely]]
    return AddSigned<false>(a, b, word, 0);
  return AddNormals(a, b, false, word.Rounding());
}

ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word) {
  if (NotFinite(a) || NotFinite(b)) [[unlikely]]
    return AddNotFinite<true>(a, b);
  if (!Normals64(a, b, word)) [[unlikely]]
    return AddSigned<true>(a, b, word, 0);
  return AddNormals(a, b, true, word.Rounding());
}

ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word, int bias) {
  return AddSigned<false>(a, b, word, bias);
}

ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word, int bias) {
  return AddSigned<true>(a, b, word, bias);
}

}  // namespace x87::model
