#pragma once

#include "numeric/Extended80.h"
#include "numeric/model/Operand.h"

namespace numeric::model {

constexpr Extended80 Quieted(Extended80 nan) {
  return Extended80::FromBits(nan.signExponent, nan.significand | 0x4000000000000000ULL);
}

// The NaN an operation with a NaN operand returns, quieted. Of two NaNs a
// quiet one beats a signalling one; otherwise the larger significand wins,
// and of equal significands the positive one.
Extended80 PropagatedNaN(Extended80 a, const Operand& ua, Extended80 b, const Operand& ub);

}  // namespace numeric::model
