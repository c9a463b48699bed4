#include "model/Nan.h"

namespace x87::model {

Extended80 PropagatedNaN(Extended80 a, const Operand& ua, Extended80 b, const Operand& ub) {
  if (!ub.IsNaN()) return Quieted(a);
  if (!ua.IsNaN()) return Quieted(b);
  if (ua.kind != ub.kind) return Quieted(ua.kind == OperandClass::QuietNaN ? a : b);
  if (a.significand != b.significand) return Quieted(a.significand > b.significand ? a : b);
  return Quieted(a.Negative() ? b : a);
}

// An unsupported operand or a NaN, the case RejectedOrNaN leaves to this.
ExtendedResult RejectedOrNaNResult(Extended80 a, const Operand& ua, Extended80 b,
                                   const Operand& ub) {
  if (ua.kind == OperandClass::Unsupported || ub.kind == OperandClass::Unsupported)
    return ExtendedResult{kIndefinite, X87Flag::Invalid};
  const bool signalling =
      ua.kind == OperandClass::SignallingNaN || ub.kind == OperandClass::SignallingNaN;
  return ExtendedResult{PropagatedNaN(a, ua, b, ub),
                        signalling ? X87Flags(X87Flag::Invalid) : X87Flags()};
}

std::optional<ExtendedResult> RejectedOrNaN(Extended80 x, const Operand& ux) {
  if (ux.kind == OperandClass::Unsupported) return ExtendedResult{kIndefinite, X87Flag::Invalid};
  if (ux.kind == OperandClass::SignallingNaN) return ExtendedResult{Quieted(x), X87Flag::Invalid};
  if (ux.kind == OperandClass::QuietNaN) return ExtendedResult{x, {}};
  return std::nullopt;
}

}  // namespace x87::model
