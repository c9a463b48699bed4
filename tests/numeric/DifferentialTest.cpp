// The model against the machine's own x87 on seeded random cases: every
// operation under all twelve precision and rounding pairs, results and
// flags alike. NUMERIC_DIFFERENTIAL_CASES sets the cases per operation
// (100000 by default; 10000000 for the long run by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/ControlLists.h"
#include "numeric/HardwareX87Engine.h"
#include "numeric/ModelX87Engine.h"
#include "numeric/X87Series.h"
#include "numeric/cases/Case.h"
#include "numeric/cases/OperandMix.h"

namespace {

using numeric::cases::Op;

class Differential : public testing::TestWithParam<Op> {};

// 0 for a setting that is no positive count: that runs nothing, and fails.
long CasesPerOperation() {
  const char* text = std::getenv("NUMERIC_DIFFERENTIAL_CASES");
  if (text == nullptr) return 100000;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && count > 0 ? count : 0;
}

TEST_P(Differential, ModelMatchesTheHardwareUnderEveryControl) {
  const numeric::HardwareX87Engine hardware;
  const numeric::ModelX87Engine model;
  constexpr long kPairs = numeric::kPrecisions.size() * numeric::kRoundings.size();
  ASSERT_GT(CasesPerOperation(), 0) << "NUMERIC_DIFFERENTIAL_CASES must be a positive count";
  const long perPair = (CasesPerOperation() + kPairs - 1) / kPairs;
  numeric::cases::OperandMix mix(0x5EED0000ULL + static_cast<unsigned>(GetParam()));
  const numeric::X87Series hardwareSeries(hardware, numeric::SeriesFlags::PerOperation);
  const numeric::X87Series modelSeries(model, numeric::SeriesFlags::PerOperation);
  long mismatches = 0;
  for (const auto& [precisionName, precision] : numeric::kPrecisions)
    for (const auto& [roundingName, rounding] : numeric::kRoundings)
      for (long i = 0; i < perPair; ++i) {
        const numeric::cases::Case c = mix.NextCase(GetParam(), precision, rounding);
        if (RunForBits(c, hardware) == RunForBits(c, model)) continue;
        const numeric::cases::Outcome expected = numeric::cases::Run(c, hardware);
        const numeric::cases::Outcome got = numeric::cases::Run(c, model);
        // Under an emulator the "hardware" may be the one at fault: blame neither.
        if (++mismatches <= 10)
          ADD_FAILURE() << "the engines disagree: " << numeric::cases::Format(c, expected)
                        << "\n  hardware gives " << expected.result << ' '
                        << expected.flags.Letters() << ", model gives " << got.result << ' '
                        << got.flags.Letters();
      }
  EXPECT_EQ(mismatches, 0) << "of " << perPair * kPairs << " cases";
  RecordProperty("cases", std::to_string(perPair * kPairs));
  std::printf("%s: %ld cases, %ld mismatch(es)\n",
              std::string(numeric::cases::OperationName(GetParam())).c_str(), perPair * kPairs,
              mismatches);
}

std::vector<Op> AllOperations() {
  std::vector<Op> ops;
  for (const auto& [name, op] : numeric::cases::kOperations) ops.push_back(op);
  return ops;
}

std::string OpName(const testing::TestParamInfo<Op>& info) {
  return std::string(numeric::cases::OperationName(info.param));
}

INSTANTIATE_TEST_SUITE_P(Operations, Differential, testing::ValuesIn(AllOperations()), OpName);

}  // namespace
