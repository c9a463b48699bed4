#pragma once

// The x87's transcendental instructions, each correctly rounded to 64 bits
// in the control word's rounding (precision control does not apply to
// them, as on the processor), the trigonometric ones after the processor's
// own reduction by a 66-bit pi. Every exception masked; the register stack
// (fptan's 1.0, fsincos's push, the pops) is the unit's.
#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

// C2 set: |x| >= 2^63, the operand left as it is and no flag raised.
struct TrigonometricResult {
  ExtendedResult result;
  bool outOfRange = false;
};
struct SineCosineResult {
  ExtendedResult sine;
  ExtendedResult cosine;
  bool outOfRange = false;
};

// `bias`: a tiny result scaled by 2^bias before its rounding, as the unit
// delivers it on an unmasked underflow (the results that can be tiny are
// those of a tiny operand or quotient, which the functions take apart).
TrigonometricResult Sine(Extended80 x, ControlWord word, int bias = 0);
TrigonometricResult Cosine(Extended80 x, ControlWord word);
SineCosineResult SineCosine(Extended80 x, ControlWord word, int bias = 0);
TrigonometricResult Tangent(Extended80 x, ControlWord word);
// atan2(y, x): fpatan's ST(1) over ST(0), in the quadrant of (x, y).
ExtendedResult Arctangent(Extended80 y, Extended80 x, ControlWord word, int bias = 0);
// 2^x - 1 for |x| <= 1.
ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word, int bias = 0);
// y log2 x (fyl2x: x in ST(0), y in ST(1)).
ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word);
// y log2(1 + x) (fyl2xp1), for |x| < 1 - sqrt(2)/2.
ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word);

}  // namespace x87::model
