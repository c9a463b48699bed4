// a * 2^trunc(b): exact unless the scaled exponent leaves the range.
#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// trunc(b) for a finite b, held to a bound beyond which every finite a
// overflows or underflows alike.
int TruncatedPower(const Operand& ub) {
  constexpr int kBound = 1 << 20;
  if (ub.kind == OperandClass::Zero || ub.exponent < 0) return 0;
  const int magnitude =
      ub.exponent >= 20 ? kBound : static_cast<int>(ub.significand >> (63 - ub.exponent));
  return ub.sign ? -magnitude : magnitude;
}

}  // namespace

ExtendedResult Scale(Extended80 a, Extended80 b, ControlWord word) { return Scale(a, b, word, 0); }

ExtendedResult Scale(Extended80 a, Extended80 b, ControlWord word, int bias) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (const auto rejected = RejectedOrNaN(a, ua, b, ub)) return *rejected;
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  const bool aZero = ua.kind == OperandClass::Zero;
  const bool aInfinite = ua.kind == OperandClass::Infinity;
  if (ub.kind == OperandClass::Infinity) {
    // 0 * 2^+inf and inf * 2^-inf have no value.
    if ((aZero && !ub.sign) || (aInfinite && ub.sign))
      return {kIndefinite, flags | X87Flag::Invalid};
    if (aZero || aInfinite) return {a, flags};
    return {ub.sign ? Zero(ua.sign) : Infinity(ua.sign), flags};
  }
  if (aZero || aInfinite) return {a, flags};
  return RoundAndPack(ua.sign, ua.exponent + TruncatedPower(ub) + bias, Uint128{ua.significand, 0},
                      false, 64, word.Rounding(), flags);
}

}  // namespace x87::model
