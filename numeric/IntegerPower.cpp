/*
 * Raises a value to an integer power by repeated squaring, every step going through
 * CheckedArithmetic under the engine's current control word.
 */
#include "numeric/CheckedArithmetic.h"
#include "numeric/Operations.h"

namespace numeric {

Extended80 IntegerPower(Extended80 base, std::int32_t exponent, const X87Engine& engine) {
  constexpr Extended80 kOne = Extended80::FromInt32(1);
  if (exponent == 0) return kOne;

  const CheckedArithmetic arithmetic(engine, engine.CurrentControlWord(), "IntegerPower");
  // Unsigned, so that the magnitude of the most negative exponent is representable.
  std::uint32_t n = exponent < 0 ? 0U - static_cast<std::uint32_t>(exponent)
                                 : static_cast<std::uint32_t>(exponent);
  Extended80 result = kOne;
  Extended80 square = base;
  for (;;) {
    const bool bit = (n & 1U) != 0;
    n >>= 1;
    if (!bit) {
      square = arithmetic.Multiply(square, square);
      continue;
    }
    result = arithmetic.Multiply(result, square);
    // Stopping here avoids a last squaring that nothing uses but that could still overflow.
    // Exponent 5 (binary 101) gives base, then base times base^4.
    if (n == 0) break;
    square = arithmetic.Multiply(square, square);
  }
  if (exponent < 0) result = arithmetic.Divide(kOne, result);
  return result;
}

}  // namespace numeric
