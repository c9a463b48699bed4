/*
 * Resets before loading, because a later Reset would replace the loaded control word.
 */
#include "numeric/Startup.h"

#include "numeric/ArithmeticContext.h"

namespace numeric {

void EstablishArithmeticContext(X87Engine& engine) {
  engine.Reset();
  engine.LoadControlWord(ArithmeticContext);
}

}  // namespace numeric
