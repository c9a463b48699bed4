#pragma once

// The reference soft-float library's calls for the operations it has, in a
// benchmark built beside it (X87_BENCH_SOFTFLOAT_DIR): the anchor the model
// is measured against, round to nearest at 64 bits.
#include <cstddef>

#include "BareInstructions.h"
#include "conformance/Case.h"
#include "conformance/Operations.h"

namespace bench {

bool SoftFloatHas(conformance::Op op);
void RunSoftFloat(conformance::Op op, BareOperands operands, std::size_t count);
// Whether the library's result for the case is the x87's (as
// conformance::RunForBits gives it), its value or bits: a library built for
// other than the x87's rules (SPECIALIZE_TYPE=8086) returns others quietly.
bool SoftFloatAgrees(const conformance::Case& c, const conformance::OutcomeBits& x87);

}  // namespace bench
