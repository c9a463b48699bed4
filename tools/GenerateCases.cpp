// numeric-cases-generate SEED COUNT: writes a case table of COUNT random
// cases for every operation under every precision and rounding, with the
// results and flags this machine's x87 gives.
#include <cstdlib>
#include <iostream>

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
  using numeric::PrecisionControl;
  using numeric::RoundingControl;
  using numeric::cases::Op;
  numeric::HardwareX87Engine hardware;
  numeric::cases::OperandMix mix(seed);
  std::cout << "# Generated from the hardware x87 by numeric-cases-generate " << seed << ' '
            << count << "\n";
  for (const Op op :
       {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Rint, Op::Fist, Op::FromI32, Op::FromF64, Op::Cmp})
    for (const PrecisionControl precision :
         {PrecisionControl::Extended64, PrecisionControl::Double53, PrecisionControl::Single24})
      for (const RoundingControl rounding : {RoundingControl::NearestEven, RoundingControl::Down,
                                             RoundingControl::Up, RoundingControl::TowardZero})
        for (long i = 0; i < count; ++i) {
          const numeric::cases::Case c = mix.NextCase(op, precision, rounding);
          std::cout << numeric::cases::Format(c, numeric::cases::Run(c, hardware)) << "\n";
        }
  return 0;
}
