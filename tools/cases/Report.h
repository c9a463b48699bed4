#pragma once

#include <ostream>

#include "tools/cases/TableRun.h"

namespace cases_tool {

enum class Format { Text, Tsv, Json };

// The records of the mismatches and unreadable lines, the summary when
// asked for, and a closing count.
void WriteReport(std::ostream& out, const TableRun& run, Format format, bool summary);

}  // namespace cases_tool
