// The kit's own inputs on arbitrary text: a known-failures file (value and
// unit patterns, each meeting mismatches of every kind), the filter lists
// of --op, --pc and --rc, and the comparison of two results. Each
// either reads or says what is wrong; none may crash.
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance/Expectations.h"
#include "conformance/TableRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    std::istringstream in(text);
    conformance::Expectations expectations = conformance::Expectations::Read(in, "FUZZ");
    // Every pattern meets a mismatch of each kind.
    conformance::Case c{};
    c.op = conformance::Op::Mul;
    expectations.Match(c, "last-place", x87::X87Flag::Denormal, {}, false);
    expectations.Match(c, "sign", {}, {}, true);
    // And a unit case wrong in each kind of field.
    const std::vector<conformance::FieldDifference> unit = {
        {"SW", "3800", "3A00", "C1", 1U << 9},
        {"R3", "3FFF:8000000000000000", "BFFF:8000000000000000", "sign", 0},
        {"MEM", "00", "01", "*", 0}};
    expectations.MatchUnit("fld1", unit);
    expectations.MatchUnit(text.substr(0, 8), {{"result", "ok", "fault", "fault", 0}});
  } catch (const std::invalid_argument&) {
  }
  for (const char* option : {"--op", "--pc", "--rc"}) {
    conformance::Filters filters;
    try {
      filters.Select(option, text);
    } catch (const std::invalid_argument&) {
    }
  }
  const auto half = text.size() / 2;
  conformance::ResultDifference(text.substr(0, half), text.substr(half));
  return 0;
}
