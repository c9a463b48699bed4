#pragma once

// The transcendentals' values as a processor's rules choose them where
// the processor's documentation leaves them open (fptan below 2^-34, f2xm1
// and fyl2xp1 beyond their domains, fyl2x's and fyl2xp1's log and fpatan's
// ratio rounded first, DE beside a zero): what the unit delivers and the
// value calls return alike. Every exception masked; `bias`, as the unit
// asks on an unmasked overflow or underflow, scales the result by 2^bias
// before its rounding.
#include "ProcessorRules.h"
#include "model/Transcendental.h"

namespace x87::model::ruled {

TrigonometricResult Tangent(Extended80 x, ControlWord word, int bias, const ProcessorRules& rules);
ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word, int bias,
                              const ProcessorRules& rules);
ExtendedResult Arctangent(Extended80 y, Extended80 x, ControlWord word, int bias,
                          const ProcessorRules& rules);
ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word, int bias,
                      const ProcessorRules& rules);
ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word, int bias,
                           const ProcessorRules& rules);

}  // namespace x87::model::ruled
