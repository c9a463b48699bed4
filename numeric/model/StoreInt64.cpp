#include <limits>

#include "numeric/model/Arithmetic.h"
#include "numeric/model/Operand.h"
#include "numeric/model/Rounding.h"

namespace numeric::model {

// Out of range, a NaN, an infinity or an unsupported encoding: invalid, the
// integer indefinite, and no precision flag. A denormal operand raises no
// denormal flag: the integer store signals only invalid and precision, as
// the hardware's does, since it rounds its operand without normalising it.
Int64Result StoreInt64(Extended80 x, ControlWord word) {
  constexpr Int64Result kInvalid{std::numeric_limits<std::int64_t>::min(), X87Flag::Invalid};
  const Operand ux = Classify(x);
  if (ux.kind == OperandClass::Zero) return {0, {}};
  if (!ux.IsFinite()) return kInvalid;
  if (ux.exponent > 63) return kInvalid;
  const Shifted integer =
      ShiftAndRound(Uint128{0, ux.significand}, false, 63 - ux.exponent, ux.sign, word.Rounding());
  const Uint128 limit{0, ux.sign ? 0x8000000000000000ULL : 0x7FFFFFFFFFFFFFFFULL};
  if (limit < integer.kept) return kInvalid;
  const std::uint64_t magnitude = integer.kept.lo;
  const auto value = static_cast<std::int64_t>(ux.sign ? 0U - magnitude : magnitude);
  return {value, integer.inexact ? X87Flags(X87Flag::Precision) : X87Flags()};
}

}  // namespace numeric::model
