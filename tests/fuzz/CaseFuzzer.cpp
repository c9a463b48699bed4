// The case-table parser on arbitrary lines, and every case it accepts run on
// both engines: the model must agree with the machine's x87 on each, results
// and flags alike, or the fuzzer stops with the case.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "numeric/HardwareX87Engine.h"
#include "numeric/ModelX87Engine.h"
#include "numeric/cases/Case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const numeric::HardwareX87Engine hardware;
  static const numeric::ModelX87Engine model;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) {
    std::optional<numeric::cases::Case> c;
    try {
      c = numeric::cases::ParseCase(line);
    } catch (const numeric::cases::CaseSyntaxError&) {
      continue;
    }
    if (!c) continue;
    const numeric::cases::Outcome expected = numeric::cases::Run(*c, hardware);
    const numeric::cases::Outcome got = numeric::cases::Run(*c, model);
    if (!(got == expected)) {
      std::fprintf(stderr, "engines disagree: %s\n  model gives %s %s\n",
                   numeric::cases::Format(*c, expected).c_str(), got.result.c_str(),
                   got.flags.Letters().c_str());
      std::abort();
    }
  }
  return 0;
}
