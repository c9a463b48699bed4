#pragma once

// The reference soft-float library's calls for the operations it has, in a
// benchmark built beside it (X87_BENCH_SOFTFLOAT_DIR): the anchor the model
// is measured against, round to nearest at 64 bits.
#include <cstddef>

#include "BareInstructions.h"
#include "conformance/Operations.h"

namespace bench {

bool SoftFloatHas(conformance::Op op);
void RunSoftFloat(conformance::Op op, BareOperands operands, std::size_t count);

}  // namespace bench
