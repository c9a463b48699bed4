/*
 * Rounds a value to integral under a truncating word derived from the engine's current one.
 */
#include "numeric/CheckedArithmetic.h"
#include "numeric/Operations.h"

namespace numeric {

Extended80 IntegralPart(Extended80 x, const X87Engine& engine) {
  const ControlWord truncation = engine.CurrentControlWord().TruncationMode();
  return CheckedArithmetic(engine, truncation, "IntegralPart").RoundToIntegral(x);
}

}  // namespace numeric
