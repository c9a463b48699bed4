#pragma once

#include <istream>
#include <string>
#include <vector>

#include "conformance/Case.h"

namespace conformance {

// How a result differs from the expected one: only in the sign, in the
// exponent, by one unit in the last place, or more. Mismatches are grouped
// and known failures matched by it.
std::string ResultDifference(const std::string& expected, const std::string& got);

// One known failure, "OP PC RC KIND DETAIL", `*` for any field: KIND is
// `result` (DETAIL `*` or a difference: sign, exponent, last-place, more) or
// `flags` (the result right; DETAIL `*`, `missing:LETTERS` or
// `extra:LETTERS`, the flags wrong in exactly that way).
struct Expectation {
  std::string op, pc, rc, kind, detail;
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
  const std::vector<Expectation>& All() const { return patterns_; }
  std::string Source() const { return source_; }

 private:
  std::vector<Expectation> patterns_;
  std::string source_;
};

}  // namespace conformance
