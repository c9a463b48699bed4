#pragma once

#include <ostream>

#include "conformance/TableRun.h"

namespace conformance {

// The run as CI systems read it, every test named the same from run to run:
// per engine, one test per operation x PC x RC and one per unit instruction
// (by mnemonic), failing with a failure per kind of mismatch (wrong results,
// wrong flags) with its count and the test's first records, or skipped when
// known failures fit all its mismatches; one test per table, in error when
// lines of it (its end too: cut short, spliced) or the file itself could not
// be read, or when no cases were read at all; and one for the known
// failures, failing on a stale pattern when `strictExpect`, and the only
// test, in error, when they could not be read.
void WriteJUnit(std::ostream& out, const TableRun& run, bool strictExpect);
// The same tests as TAP version 13: `not ok` for a failure or an error,
// `# TODO` with the patterns for known failures, counts and records in each
// test's YAML block, and `Bail out!` when no case could run.
void WriteTap(std::ostream& out, const TableRun& run, bool strictExpect);

}  // namespace conformance
