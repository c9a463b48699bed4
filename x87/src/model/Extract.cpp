/*
 * Gives the inline split an out-of-line body; no control word enters it.
 */
#include "model/Extract.h"

#include "model/Arithmetic.h"

namespace x87::model {

ExtractResult Extract(Extended80 x) { return ExponentAndSignificand(x); }

}  // namespace x87::model
