#include "model/Arithmetic.h"
#include "model/Operand.h"

namespace x87::model {
namespace {

// -1, 0 or 1 for |a| against |b|, both finite or infinite, not zero.
int CompareMagnitudes(const Operand& a, const Operand& b) {
  const bool aInfinite = a.kind == OperandClass::Infinity,
             bInfinite = b.kind == OperandClass::Infinity;
  if (aInfinite || bInfinite) return aInfinite == bInfinite ? 0 : aInfinite ? 1 : -1;
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

}  // namespace

namespace {

bool Signalling(const Operand& a, const Operand& b) {
  return a.kind == OperandClass::SignallingNaN || b.kind == OperandClass::SignallingNaN;
}

// The order of two numbers, with the denormal flag.
ComparisonResult Order(const Operand& ua, const Operand& ub) {
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  const bool aZero = ua.kind == OperandClass::Zero, bZero = ub.kind == OperandClass::Zero;
  int order = 0;  // a against b
  if (aZero && bZero) {
    order = 0;
  } else if (aZero) {
    order = ub.sign ? 1 : -1;
  } else if (bZero) {
    order = ua.sign ? -1 : 1;
  } else if (ua.sign != ub.sign) {
    order = ua.sign ? -1 : 1;
  } else {
    order = CompareMagnitudes(ua, ub) * (ua.sign ? -1 : 1);
  }
  return {order < 0   ? Comparison::Less
          : order > 0 ? Comparison::Greater
                      : Comparison::Equal,
          flags};
}

// Two normals, the common case: ordered by sign, then by the magnitudes'
// exponent fields and significands as they stand, with no classification
// and no branch on the data (which is a coin toss to a branch predictor).
[[gnu::always_inline]] inline ComparisonResult OrderNormals(Extended80 a, Extended80 b) {
  const unsigned fieldA = a.signExponent & Extended80::kMaxExponentField;
  const unsigned fieldB = b.signExponent & Extended80::kMaxExponentField;
  const bool negativeA = a.Negative();
  const bool sameMagnitude = (fieldA == fieldB) & (a.significand == b.significand);
  const bool smallerMagnitude =
      (fieldA < fieldB) | ((fieldA == fieldB) & (a.significand < b.significand));
  const bool sameSign = negativeA == b.Negative();
  const bool equal = sameSign & sameMagnitude;
  const bool less = !equal & (sameSign ? smallerMagnitude != negativeA : negativeA);
  // Less, Equal and Greater are 0, 1 and 2.
  return {static_cast<Comparison>(static_cast<unsigned>(equal) |
                                  static_cast<unsigned>(!equal & !less) << 1),
          {}};
}

// Every class of operand.
[[gnu::noinline]] ComparisonResult CompareAnyClass(Extended80 a, Extended80 b) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (ua.kind == OperandClass::Unsupported || ub.kind == OperandClass::Unsupported || ua.IsNaN() ||
      ub.IsNaN())
    return {Comparison::Unordered, X87Flag::Invalid};
  return Order(ua, ub);
}

[[gnu::noinline]] ComparisonResult UnorderedCompareAnyClass(Extended80 a, Extended80 b) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (ua.kind == OperandClass::Unsupported || ub.kind == OperandClass::Unsupported)
    return {Comparison::Unordered, X87Flag::Invalid};
  if (ua.IsNaN() || ub.IsNaN())
    return {Comparison::Unordered, Signalling(ua, ub) ? X87Flags(X87Flag::Invalid) : X87Flags()};
  return Order(ua, ub);
}

}  // namespace

// An unordered compare reports invalid alone, as the hardware does, even
// when the other operand is a denormal.
ComparisonResult Compare(Extended80 a, Extended80 b) {
  if (IsNormal(a) && IsNormal(b)) return OrderNormals(a, b);
  return CompareAnyClass(a, b);
}

ComparisonResult UnorderedCompare(Extended80 a, Extended80 b) {
  if (IsNormal(a) && IsNormal(b)) return OrderNormals(a, b);
  return UnorderedCompareAnyClass(a, b);
}

}  // namespace x87::model
