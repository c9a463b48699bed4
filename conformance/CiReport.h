#pragma once

#include <ostream>

#include "conformance/TableRun.h"

namespace conformance {

// The run as CI systems read it: one test case per engine, operation,
// precision and rounding, failing with a failure per kind of mismatch (wrong
// results, wrong flags) with its count and the first records of it.
void WriteJUnit(std::ostream& out, const TableRun& run);
// The same cases as TAP version 13, the counts in each failure's YAML block.
void WriteTap(std::ostream& out, const TableRun& run);

}  // namespace conformance
