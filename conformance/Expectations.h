#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "conformance/Case.h"
#include "conformance/StateCase.h"

namespace conformance {

// How a result differs from the expected one: only in the sign, in the
// exponent, by one unit in the last place, or more. Mismatches are grouped
// and known failures matched by it.
std::string ResultDifference(const std::string& expected, const std::string& got);

// A transcendental's result one unit in the last place from the expected
// one (each of its values that differs), its flags and C2 right (C1 aside,
// which follows the rounding), on normal operands in range: the runner
// counts it as its own kind, `last-place`. Every other difference is a real
// mismatch, and so is any on a special operand (a zero, denormal, infinity,
// NaN or unsupported encoding) or one out of range (|x| >= 2^63 for the
// trigonometric ones), whose results the processor's rules give exactly.
bool LastPlaceOnly(const Case& c, const std::string& difference, CaseFlags missing,
                   CaseFlags extra);

// One known failure, `*` for any field.
// A value case's: "OP PC RC KIND DETAIL": KIND is `result` (DETAIL `*` or a
// difference: sign, exponent, last-place, more) or `flags` (the result
// right; DETAIL `*`, `missing:LETTERS`, `extra:LETTERS` or both joined by
// a comma: the flags wrong in exactly that way, none wrong a way not named;
// LETTERS ending in `+` are those among others), or, for a transcendental,
// `last-place` with no DETAIL (LastPlaceOnly).
// A unit case's: "unit INSTRUCTION FIELD DETAIL": INSTRUCTION a mnemonic
// (UnitMnemonic) and FIELD a field of the state after (kStateFields), both
// with `*` for any run of characters; DETAIL `*` or how the field differs
// (DetailKind): the parts of a word that differ, a comma list, ending in
// `+` for those among others; a register's difference as a result's; the
// result the side under test gave. A case fits when each field it differs
// in fits a pattern, or its result does: the rest follows from it.
struct Expectation {
  bool unit = false;
  std::string op, pc, rc, kind;    // a value case's
  std::string instruction, field;  // a unit case's
  std::string detail;
  std::string text;  // as the file has it
  long long line = 0;
  long long matched = 0;
};

// The known failures of a file: its patterns, each counting what it matched.
class Expectations {
 public:
  // Reads one pattern a line, `#` starting a comment; throws
  // std::invalid_argument naming the line and what is wrong with it.
  static Expectations Read(std::istream& in, const std::string& source);

  // The first pattern the mismatch fits, counted; nullptr for none.
  const Expectation* Match(const Case& c, const std::string& difference, CaseFlags missing,
                           CaseFlags extra, bool wrongResult);
  // The patterns that cover every field a unit case differs in (or its
  // result), each counted once; none where a field is left uncovered.
  std::vector<const Expectation*> MatchUnit(std::string_view instruction,
                                            const std::vector<FieldDifference>& differences);
  const std::vector<Expectation>& All() const { return patterns_; }
  std::string Source() const { return source_; }

 private:
  std::vector<Expectation> patterns_;
  std::string source_;
};

}  // namespace conformance
