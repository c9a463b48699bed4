#pragma once

#include <optional>

#include "model/Operand.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

constexpr Extended80 Quieted(Extended80 nan) {
  return Extended80::FromBits(nan.signExponent, nan.significand | Extended80::kQuietBit);
}

// The NaN an operation with a NaN operand returns, quieted. Of two NaNs a
// quiet one beats a signalling one; otherwise the larger significand wins,
// and of equal significands the positive one.
Extended80 PropagatedNaN(Extended80 a, const Operand& ua, Extended80 b, const Operand& ub);

// What an arithmetic operation gives when an operand is unsupported (invalid,
// the indefinite) or a NaN (invalid only for a signalling one); nothing when
// both operands are numbers.
ExtendedResult RejectedOrNaNResult(Extended80 a, const Operand& ua, Extended80 b,
                                   const Operand& ub);
inline std::optional<ExtendedResult> RejectedOrNaN(Extended80 a, const Operand& ua, Extended80 b,
                                                   const Operand& ub) {
  const auto number = [](const Operand& u) {
    return u.kind != OperandClass::Unsupported && !u.IsNaN();
  };
  if (number(ua) && number(ub)) return std::nullopt;
  return RejectedOrNaNResult(a, ua, b, ub);
}
// The same for an operation of one operand.
std::optional<ExtendedResult> RejectedOrNaN(Extended80 x, const Operand& ux);

}  // namespace x87::model
