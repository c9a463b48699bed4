#pragma once

// The reference soft-float library's calls for the operations it has, in a
// benchmark built beside it (X87_BENCH_SOFTFLOAT_DIR): the anchor the model
// is measured against, round to nearest at 64 bits.
#include <cstddef>

#include "BareInstructions.h"
#include "x87/Operations.h"

namespace bench {

bool SoftFloatHas(x87::Op op);
void RunSoftFloat(x87::Op op, BareOperands operands, std::size_t count);

}  // namespace bench
