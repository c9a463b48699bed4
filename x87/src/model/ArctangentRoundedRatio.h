#pragma once

// fpatan as this processor appears to form it: the ratio of the smaller
// magnitude to the larger rounded to 68 bits first, then its arctangent,
// put in its quadrant, rounded once in the control word's rounding. That
// reproduces the processor's results more often than atan2(y, x) rounded
// once (ProcessorRules::ratioRoundedFirst), though not always. The ratio's
// rounding is decided exactly in integers; the angle comes from the fast
// evaluation where its error bound decides, exactly otherwise.
#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

// Arctangent's operands and specials; only two finite numbers whose ratio
// is not tiny (at or above 2^-100 where the angle is atan q alone) round
// otherwise.
ExtendedResult ArctangentOfRoundedRatio(Extended80 y, Extended80 x, ControlWord word);

}  // namespace x87::model
