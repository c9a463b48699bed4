// The model against the machine's own x87 on seeded random cases: every
// operation under all twelve precision and rounding pairs, results and
// flags alike. NUMERIC_DIFFERENTIAL_CASES sets the cases per operation
// (100000 by default; 10000000 for the long run by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/HardwareX87Engine.h"
#include "numeric/ModelX87Engine.h"
#include "numeric/cases/Case.h"
#include "numeric/cases/OperandMix.h"

namespace {

using numeric::PrecisionControl;
using numeric::RoundingControl;
using numeric::cases::Op;

class Differential : public testing::TestWithParam<Op> {};

long CasesPerOperation() {
  const char* text = std::getenv("NUMERIC_DIFFERENTIAL_CASES");
  return text != nullptr ? std::strtol(text, nullptr, 10) : 100000;
}

TEST_P(Differential, ModelMatchesTheHardwareUnderEveryControl) {
  const numeric::HardwareX87Engine hardware;
  const numeric::ModelX87Engine model;
  const PrecisionControl precisions[] = {PrecisionControl::Extended64, PrecisionControl::Double53,
                                         PrecisionControl::Single24};
  const RoundingControl roundings[] = {RoundingControl::NearestEven, RoundingControl::Down,
                                       RoundingControl::Up, RoundingControl::TowardZero};
  const long perPair = (CasesPerOperation() + 11) / 12;
  numeric::cases::OperandMix mix(0x5EED0000ULL + static_cast<unsigned>(GetParam()));
  long mismatches = 0;
  for (const PrecisionControl precision : precisions)
    for (const RoundingControl rounding : roundings)
      for (long i = 0; i < perPair; ++i) {
        const numeric::cases::Case c = mix.NextCase(GetParam(), precision, rounding);
        const numeric::cases::Outcome expected = numeric::cases::Run(c, hardware);
        const numeric::cases::Outcome got = numeric::cases::Run(c, model);
        if (got == expected) continue;
        if (++mismatches <= 10)
          ADD_FAILURE() << numeric::cases::Format(c, expected) << "\n  model gives " << got.result
                        << ' ' << got.flags.Letters();
      }
  EXPECT_EQ(mismatches, 0) << "of " << perPair * 12 << " cases";
  RecordProperty("cases", std::to_string(perPair * 12));
}

std::string OpName(const testing::TestParamInfo<Op>& info) {
  static const char* const kNames[] = {"add",  "sub",     "mul",     "div", "rint",
                                       "fist", "fromi32", "fromf64", "cmp"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Operations, Differential,
                         testing::Values(Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Rint, Op::Fist,
                                         Op::FromI32, Op::FromF64, Op::Cmp),
                         OpName);

}  // namespace
