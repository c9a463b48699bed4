/*
 * Turns the masks of Rejected into a result and its invalid flag.
 */
#include "model/Nan.h"

namespace x87::model {

ExtendedResult RejectedOrNaNResult(Extended80 a, Extended80 b) {
  // The applies mask goes unread, so an operand must already be known to be a NaN or unsupported.
  const Rejection rejection = Rejected(a, TraitsOf(a), b, TraitsOf(b));
  return {rejection.value, FlagIf(rejection.invalid != 0, X87Flag::Invalid)};
}

std::optional<ExtendedResult> RejectedOrNaN(Extended80 x, const Operand& ux) {
  if (ux.kind != OperandClass::Unsupported && !ux.IsNaN()) return std::nullopt;
  const Rejection rejection = Rejected(x, TraitsOf(x));
  return ExtendedResult{rejection.value, FlagIf(rejection.invalid != 0, X87Flag::Invalid)};
}

}  // namespace x87::model
