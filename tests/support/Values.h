/*
 * Builds extended values from their raw bits at compile time, so that tests state exact operands
 * and results with no decimal conversion to round them.
 */
#pragma once

#include "x87/Extended80.h"

namespace testing_support {

constexpr x87::Extended80 X(std::uint16_t signExponent, std::uint64_t significand) {
  return x87::Extended80::FromBits(signExponent, significand);
}

inline constexpr x87::Extended80 kZero = X(0x0000, 0);
inline constexpr x87::Extended80 kNegativeZero = X(0x8000, 0);
inline constexpr x87::Extended80 kOne = X(0x3FFF, 0x8000000000000000);
inline constexpr x87::Extended80 kTen = X(0x4002, 0xA000000000000000);
inline constexpr x87::Extended80 kFive = X(0x4001, 0xA000000000000000);
// One unit in the last place below kFive, which is 5 - 2^-61.
inline constexpr x87::Extended80 kJustBelowFive = X(0x4001, 0x9FFFFFFFFFFFFFFF);
inline constexpr x87::Extended80 kInfinity = X(0x7FFF, 0x8000000000000000);
inline constexpr x87::Extended80 kQuietNaN = X(0x7FFF, 0xC000000000000000);
// Bit 62 is clear and a lower fraction bit set, which makes it signalling; kQuietNaN has bit 62
// set.
inline constexpr x87::Extended80 kSignallingNaN = X(0x7FFF, 0xA000000000000000);
inline constexpr x87::Extended80 kLargestFinite = X(0x7FFE, 0xFFFFFFFFFFFFFFFF);
inline constexpr x87::Extended80 kSmallestDenormal = X(0x0000, 0x0000000000000001);

}  // namespace testing_support
