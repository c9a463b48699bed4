// The case-table parser on arbitrary lines, and every case it accepts run on
// both engines (a unit case on both units): the model must agree with the
// machine's x87 on each, results and flags (the whole state) alike, a
// transcendental's result within its last place (as the runner allows), or
// the fuzzer stops with the case.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "conformance/Case.h"
#include "conformance/Expectations.h"
#include "conformance/StateCase.h"
#include "x87/HardwareX87Engine.h"
#include "x87/ModelX87Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const x87::HardwareX87Engine hardware;
  static const x87::ModelX87Engine model;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) {
    if (conformance::IsStateCase(line)) {
      conformance::StateCase c;
      try {
        c = conformance::ParseStateCase(line);
      } catch (const conformance::CaseSyntaxError&) {
        continue;
      }
      const conformance::StateCase expected = conformance::Run(c, conformance::UnitOf(hardware));
      const conformance::StateCase got = conformance::Run(c, conformance::UnitOf(model));
      // A transcendental's registers may be a last place apart, and its C1
      // with them.
      const bool transcendental = (x87_instruction(c.opcode)->flags & X87_TRANSCENDENTAL) != 0;
      bool alike = true;
      for (const conformance::FieldDifference& d : conformance::StateDifferences(expected, got))
        alike = alike && transcendental &&
                ((d.field[0] == 'R' && d.detail == "last-place") ||
                 (d.field == "SW" && d.detail == "C1"));
      if (!alike) {
        const std::string difference = conformance::StateDifference(expected, got);
        std::fprintf(stderr, "units disagree: %s\n  model differs in %s\n",
                     conformance::FormatStateCase(expected).c_str(), difference.c_str());
        std::abort();
      }
      continue;
    }
    std::optional<conformance::Case> c;
    try {
      c = conformance::ParseCase(line);
    } catch (const conformance::CaseSyntaxError&) {
      continue;
    }
    if (!c) continue;
    const conformance::Outcome expected = conformance::Run(*c, hardware);
    const conformance::Outcome got = conformance::Run(*c, model);
    // A transcendental's C1 follows its rounding, which may be a last place
    // apart.
    const bool transcendental = conformance::Transcendental(c->op);
    const bool flagsAlike = got.flags.flags == expected.flags.flags &&
                            (transcendental || got.flags.c1 == expected.flags.c1);
    const bool lastPlace =
        got.result != expected.result &&
        conformance::LastPlaceOnly(*c, conformance::ResultDifference(expected.result, got.result),
                                   expected.flags & ~got.flags, got.flags & ~expected.flags);
    if (!((got.result == expected.result || lastPlace) && flagsAlike)) {
      std::fprintf(stderr, "engines disagree: %s\n  model gives %s %s\n",
                   conformance::Format(*c, expected).c_str(), got.result.c_str(),
                   got.flags.Letters().c_str());
      std::abort();
    }
  }
  return 0;
}
