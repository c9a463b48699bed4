/*
 * Derives a truncating control word from the standing one for this conversion alone, so -2.7 gives
 * -2.
 */
#include "numeric/CheckedArithmetic.h"
#include "numeric/Operations.h"

namespace numeric {

std::int64_t TruncateToInt64(Extended80 x, const X87Engine& engine) {
  const ControlWord truncation = engine.CurrentControlWord().TruncationMode();
  return CheckedArithmetic(engine, truncation, "TruncateToInt64").ConvertToInt64(x);
}

}  // namespace numeric
