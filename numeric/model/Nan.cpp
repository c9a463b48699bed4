/*
 * Chooses which operand's NaN a two-operand operation returns; each test relies on the ones above
 * it having failed.
 */
#include "numeric/model/Nan.h"

namespace numeric::model {

Extended80 PropagatedNaN(Extended80 a, const Operand& ua, Extended80 b, const Operand& ub) {
  if (!ub.IsNaN()) return Quieted(a);
  if (!ua.IsNaN()) return Quieted(b);
  // Both are NaNs here, so differing kinds mean exactly one is quiet.
  if (ua.kind != ub.kind) return Quieted(ua.kind == OperandClass::QuietNaN ? a : b);
  if (a.significand != b.significand) return Quieted(a.significand > b.significand ? a : b);
  return Quieted(a.Negative() ? b : a);
}

}  // namespace numeric::model
