/*
 * Sorts an encoding by exponent field, then significand; finite nonzero values come out with bit
 * 63 set and an unbiased exponent, so denormals and normals share one form.
 */
#include "model/Operand.h"

#include <bit>

namespace x87::model {

Operand Classify(Extended80 x) {
  const bool sign = x.Negative();
  const int field = x.BiasedExponent();
  const std::uint64_t significand = x.significand;
  const bool integerBit = (significand & Extended80::kIntegerBit) != 0;
  if (field == Extended80::kMaxExponentField) {
    if (!integerBit) return {OperandClass::Unsupported, sign};
    if ((significand << 1) == 0) return {OperandClass::Infinity, sign};
    const bool quiet = (significand & Extended80::kQuietBit) != 0;
    return {quiet ? OperandClass::QuietNaN : OperandClass::SignallingNaN, sign};
  }
  if (field == 0) {
    // Zero has to leave first: its 64 leading zeros would make the shift below undefined.
    if (significand == 0) return {OperandClass::Zero, sign};
    // Denormals and pseudo-denormals alike are read with exponent 1.
    const int shift = std::countl_zero(significand);
    // Significand 1 shifts by 63, giving exponent -16445; a pseudo-denormal shifts by 0 and keeps
    // -16382.
    return {OperandClass::Denormal, sign, kMinExponent - shift, significand << shift};
  }
  if (!integerBit) return {OperandClass::Unsupported, sign};
  return {OperandClass::Normal, sign, field - Extended80::kBias, significand};
}

}  // namespace x87::model
