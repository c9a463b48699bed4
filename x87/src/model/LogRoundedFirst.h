#pragma once

// fyl2x and fyl2xp1 as this processor appears to form them: log2 x or
// log2(1 + x) rounded to 68 bits first, then its product with y rounded
// once in the control word's rounding. That reproduces the processor's
// results more often than the product rounded once
// (ProcessorRules::logRoundedFirst), though not always. The log comes from
// the fast evaluation where its error bound decides its 68-bit rounding,
// exactly otherwise; the product is exact in integers.
#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

// YLog2X's operands and specials; only the product of two finite numbers,
// x positive, not a power of two, rounds otherwise.
ExtendedResult YLog2XOfRoundedLog(Extended80 y, Extended80 x, ControlWord word);
// YLog2XPlus1's, the log rounded first for |x| < 1/4.
ExtendedResult YLog2XPlus1OfRoundedLog(Extended80 y, Extended80 x, ControlWord word);

}  // namespace x87::model
