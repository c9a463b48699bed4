#pragma once

#include <cstdint>
#include <string>

#include "numeric/PlatformEngine.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace numeric {

// The five operations the probe sequences are made of. Each runs under the
// engine's standing control word and leaves that word as it found it, whether
// it returns or fails. None keeps state between calls.

// x toward zero as a signed 64-bit integer.
std::int64_t TruncateToInt64(Extended80 x, const X87Engine& engine = PlatformEngine());

// The integer part of x, with x's sign, still extended.
Extended80 IntegralPart(Extended80 x, const X87Engine& engine = PlatformEngine());

// base to the power exponent by square-and-multiply, a reciprocal last for a
// negative exponent; exponent 0 gives exactly 1 without looking at base.
Extended80 IntegerPower(Extended80 base, std::int32_t exponent,
                        const X87Engine& engine = PlatformEngine());

// value rounded to a multiple of 10^digit, halves away from zero, as far as
// the intermediate roundings allow.
Extended80 RoundToDecimal(Extended80 value, std::int8_t digit,
                          const X87Engine& engine = PlatformEngine());

// Plain decimal digits, "-" in front when negative.
std::string FormatInteger(std::int32_t n);

}  // namespace numeric
