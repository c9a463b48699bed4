#pragma once

#include <cstdint>

#include "model/Uint128.h"

namespace x87::model {

// The processor's pi, to 66 bits: 0x3.243F6A8885A308D3. Its half is
// kP66Half / 2^65.
inline constexpr Uint128 kP66Half{0x3, 0x243F6A8885A308D3};

// x reduced to r = x - k * P66/2 with k the nearest integer, exactly (x and
// P66 are both dyadic): r = magnitude * 2^exponent with its sign, and k
// mod 4. For positive x = significand * 2^(exponent - 63) below 2^63.
struct Reduced {
  bool negative;
  Uint128 magnitude;
  int exponent;
  unsigned quadrant;
};
Reduced ReduceByP66(std::uint64_t significand, int exponent);

}  // namespace x87::model
