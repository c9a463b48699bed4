#pragma once

#include <ostream>

#include "conformance/TableRun.h"

namespace conformance {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

enum class ReportFormat { Text, Tsv, Json };

// The records of the mismatches and unreadable lines, the summary when
// asked for, and a closing count.
void WriteReport(std::ostream& out, const TableRun& run, ReportFormat format, bool summary);

}  // namespace conformance
