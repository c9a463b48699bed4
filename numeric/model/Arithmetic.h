#pragma once

#include <cstdint>

#include "numeric/ControlWord.h"
#include "numeric/X87Engine.h"

namespace numeric::model {

// The x87's operations, exactly, with every exception masked. Each rounds
// its exact result once under the control word's precision and rounding.
ExtendedResult LoadInt32(std::int32_t n);
ExtendedResult LoadDouble(std::uint64_t bits);
ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word);
ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word);
ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word);
ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word);
// Precision control does not apply to these three.
ComparisonResult Compare(Extended80 a, Extended80 b);
ExtendedResult RoundToIntegral(Extended80 x, ControlWord word);
Int64Result StoreInt64(Extended80 x, ControlWord word);

}  // namespace numeric::model
