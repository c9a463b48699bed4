#pragma once

#include <ostream>

#include "conformance/TableRun.h"

namespace conformance {

// A run's mismatches as a known-failures file that --expect takes as it is,
// so that the same run passes: what an emulator's CI writes on the day it
// adopts the tables, and then gates on. Every mismatch is in it, a known
// failure of the run's own --expect or not. Each group has a comment with
// its count and first case, then its patterns: a value case's by operation
// and kind of fault, `*` for the precision or rounding where it came under
// every one the run had for that operation; a unit case's by instruction,
// field and how it differs (a register as R*, since which register holds
// ST(i) is the stack's TOP).
void WriteBaseline(std::ostream& out, const TableRun& run);

}  // namespace conformance
