// numeric-cases-generate SEED COUNT: writes a case table of COUNT random
// cases for every operation under every precision and rounding, with the
// results and flags this machine's x87 gives.
#include <cstdlib>
#include <iostream>

#include "numeric/ControlLists.h"
#include "numeric/HardwareX87Engine.h"
#include "numeric/cases/Case.h"
#include "numeric/cases/OperandMix.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: numeric-cases-generate SEED COUNT\n";
    return 2;
  }
  const auto seed = std::strtoull(argv[1], nullptr, 10);
  const long count = std::strtol(argv[2], nullptr, 10);
  numeric::HardwareX87Engine hardware;
  numeric::cases::OperandMix mix(seed);
  std::cout << "# Generated from the hardware x87 by numeric-cases-generate " << seed << ' '
            << count << "\n";
  for (const auto& [opName, op] : numeric::cases::kOperations)
    for (const auto& [precisionName, precision] : numeric::kPrecisions)
      for (const auto& [roundingName, rounding] : numeric::kRoundings)
        for (long i = 0; i < count; ++i) {
          const numeric::cases::Case c = mix.NextCase(op, precision, rounding);
          std::cout << numeric::cases::Format(c, numeric::cases::Run(c, hardware)) << "\n";
        }
  return 0;
}
