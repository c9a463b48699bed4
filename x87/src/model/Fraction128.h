#pragma once

// 128-bit fractions for the fast evaluations: an unsigned integer F standing
// for F / 2^128, multiplied by three 64-bit products, unrolled.
#include "model/Uint128.h"

namespace x87::model {

// floor(a b / 2^128) less 0, 1 or 2: the low halves' product and the
// carry out of the cross products' low halves are dropped (each < 1).
inline Uint128 MultiplyHigh(Uint128 a, Uint128 b) {
  const Uint128 high = MultiplyWide(a.hi, b.hi);
  const Uint128 cross1 = MultiplyWide(a.hi, b.lo), cross2 = MultiplyWide(a.lo, b.hi);
  return high + Uint128{0, cross1.hi} + Uint128{0, cross2.hi};
}

// The top 128 bits of the 192-bit a b.
inline Uint128 MultiplyHigh64(Uint128 a, std::uint64_t b) {
  const Uint128 high = MultiplyWide(a.hi, b);
  return high + Uint128{0, MultiplyWide(a.lo, b).hi};
}

}  // namespace x87::model
