#pragma once

// How far apart two of the transcendentals' results are, for the tests
// that allow them the processor's last place.
#include <cstdint>

#include "x87/x87.h"

namespace unit_testing {

// The distance in units of the last place between two finite values of one
// sign in one binade or in neighbouring ones (the denormals on the smallest
// normal's grid); far for any other pair.
inline std::uint64_t UlpDistance(const x87_f80& a, const x87_f80& b) {
  constexpr std::uint64_t kFar = ~0ULL;
  const unsigned ea = a.sign_exponent & 0x7FFFU, eb = b.sign_exponent & 0x7FFFU;
  if (((a.sign_exponent ^ b.sign_exponent) & 0x8000) != 0 || ea == 0x7FFF || eb == 0x7FFF)
    return kFar;
  if (ea == eb || (ea <= 1 && eb <= 1))
    return a.significand > b.significand ? a.significand - b.significand
                                         : b.significand - a.significand;
  const bool aLower = ea < eb;
  const x87_f80& low = aLower ? a : b;
  const x87_f80& high = aLower ? b : a;
  if ((high.sign_exponent & 0x7FFFU) != (low.sign_exponent & 0x7FFFU) + 1 ||
      (low.significand >> 63) == 0 || (high.significand >> 63) == 0)
    return kFar;
  // To the top of the lower binade, then up from the bottom of the higher.
  const std::uint64_t below = ~low.significand, above = high.significand - (1ULL << 63);
  return below >= kFar / 2 || above >= kFar / 2 ? kFar : below + above + 1;
}

}  // namespace unit_testing
