/*
 * Multiplies and divides at 128-bit width using 64-bit words alone, by 32-bit partial products and
 * by shift and subtract.
 */
#include "model/Uint128.h"

namespace x87::model {

Uint128 MultiplyWidePortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFF, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // Three terms below 2^32 cannot overflow; with both operands all ones the sum is 2^32, carrying
  // 1 into the high half.
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF)};
}

// Restoring division, one quotient bit a step: slow, but only where the
// compiler has no 128-bit type.
std::uint64_t DivideWidePortable(Uint128 dividend, std::uint64_t divisor,
                                 std::uint64_t& remainder) {
  // Needs dividend.hi < divisor, or the quotient would lose its upper bits.
  std::uint64_t rest = dividend.hi;
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (rest >> 63) != 0;
    rest = rest << 1 | ((dividend.lo >> bit) & 1U);
    quotient <<= 1;
    // A carry means the rest exceeds 64 bits and so any divisor; the subtraction then wraps to the
    // right remainder.
    if (carry || rest >= divisor) {
      rest -= divisor;
      quotient |= 1;
    }
  }
  remainder = rest;
  return quotient;
}

}  // namespace x87::model
