#pragma once

#include <ostream>

#include "conformance/TableRun.h"

namespace conformance {

enum class ReportFormat { Text, Tsv, Json, JUnit, Tap };

struct ReportOptions {
  ReportFormat format = ReportFormat::Text;
  bool summary = false;       // counts by operation x PC x RC, and by flag
  bool quiet = false;         // no records: the summary and the closing count alone
  bool group = false;         // one record per kind of mismatch, with its count
  bool strictExpect = false;  // a stale known failure fails the run
};

// The records of the mismatches and unreadable lines, the summary when
// asked for, and a closing count; JUnit and TAP as CI systems read them.
void WriteReport(std::ostream& out, const TableRun& run, const ReportOptions& options);

}  // namespace conformance
