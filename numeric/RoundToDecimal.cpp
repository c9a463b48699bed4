/*
 * Divides by 10^digit, moves the quotient half a unit away from zero, drops its fraction and
 * scales back: 1250 with digit 2 goes 12.5, 13, 1300.
 */
#include "numeric/CheckedArithmetic.h"
#include "numeric/Operations.h"

namespace numeric {

Extended80 RoundToDecimal(Extended80 value, std::int8_t digit, const X87Engine& engine) {
  const CheckedArithmetic arithmetic(engine, engine.CurrentControlWord(), "RoundToDecimal");
  // A negative digit makes the factor a rounded reciprocal, such as 0.1, which has no exact binary
  // form.
  const Extended80 factor = IntegerPower(arithmetic.Widen(10), digit, engine);
  const Extended80 half = arithmetic.Widen(0.5);

  // The sign test comes first: it is what rejects a quiet NaN.
  const bool negative = arithmetic.Compare(value, Extended80{}) == Comparison::Less;
  const Extended80 quotient = arithmetic.Divide(value, factor);
  const Extended80 shifted =
      negative ? arithmetic.Subtract(quotient, half) : arithmetic.Add(quotient, half);
  return arithmetic.Multiply(IntegralPart(shifted, engine), factor);
}

}  // namespace numeric
