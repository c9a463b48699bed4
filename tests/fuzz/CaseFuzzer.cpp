// The case-table parser on arbitrary lines, and every case it accepts run on
// both engines: the model must agree with the machine's x87 on each, results
// and flags alike, or the fuzzer stops with the case.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "conformance/Case.h"
#include "x87/HardwareX87Engine.h"
#include "x87/ModelX87Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const x87::HardwareX87Engine hardware;
  static const x87::ModelX87Engine model;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) {
    std::optional<conformance::Case> c;
    try {
      c = conformance::ParseCase(line);
    } catch (const conformance::CaseSyntaxError&) {
      continue;
    }
    if (!c) continue;
    const conformance::Outcome expected = conformance::Run(*c, hardware);
    const conformance::Outcome got = conformance::Run(*c, model);
    if (!(got == expected)) {
      std::fprintf(stderr, "engines disagree: %s\n  model gives %s %s\n",
                   conformance::Format(*c, expected).c_str(), got.result.c_str(),
                   got.flags.Letters().c_str());
      std::abort();
    }
  }
  return 0;
}
