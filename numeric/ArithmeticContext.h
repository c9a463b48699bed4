#pragma once

#include "x87/ControlWord.h"

namespace numeric {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// The settings all of the program's arithmetic runs under: invalid operation,
// division by zero and overflow fail; denormals, underflow and inexact results
// stay silent; full 64-bit precision, round to nearest even.
inline constexpr ControlWord ArithmeticContext = ControlWord::Compose({
    .masked = X87Flag::Denormal | X87Flag::Underflow | X87Flag::Precision,
    .precision = PrecisionControl::Extended64,
    .rounding = RoundingControl::NearestEven,
    .infinityControl = true,
});

static_assert(ArithmeticContext.Bits() == 0x1332);
static_assert(ArithmeticContext.TruncationMode().Bits() == 0x1F32);

}  // namespace numeric
