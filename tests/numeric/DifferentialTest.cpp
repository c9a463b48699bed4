// The model against the machine's own x87 on seeded random cases: every
// operation under all twelve precision and rounding pairs, results and
// flags alike. NUMERIC_DIFFERENTIAL_CASES sets the cases per operation
// (100000 by default; 10000000 for the long run by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conformance/Case.h"
#include "conformance/ControlLists.h"
#include "conformance/OperandMix.h"
#include "x87/HardwareX87Engine.h"
#include "x87/ModelX87Engine.h"
#include "x87/X87Series.h"

namespace {

using conformance::Op;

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
  const x87::HardwareX87Engine hardware;
  const x87::ModelX87Engine model;
  constexpr long kPairs = conformance::kPrecisions.size() * conformance::kRoundings.size();
  ASSERT_GT(CasesPerOperation(), 0) << "NUMERIC_DIFFERENTIAL_CASES must be a positive count";
  const long perPair = (CasesPerOperation() + kPairs - 1) / kPairs;
  conformance::OperandMix mix(0x5EED0000ULL + static_cast<unsigned>(GetParam()));
  const x87::X87Series hardwareSeries(hardware, x87::SeriesFlags::PerOperation);
  const x87::X87Series modelSeries(model, x87::SeriesFlags::PerOperation);
  long mismatches = 0;
  for (const auto& [precisionName, precision] : conformance::kPrecisions)
    for (const auto& [roundingName, rounding] : conformance::kRoundings)
      for (long i = 0; i < perPair; ++i) {
        const conformance::Case c = mix.NextCase(GetParam(), precision, rounding);
        if (RunForBits(c, hardware) == RunForBits(c, model)) continue;
        const conformance::Outcome expected = conformance::Run(c, hardware);
        const conformance::Outcome got = conformance::Run(c, model);
        // Under an emulator the "hardware" may be the one at fault: blame neither.
        if (++mismatches <= 10)
          ADD_FAILURE() << "the engines disagree: " << conformance::Format(c, expected)
                        << "\n  hardware gives " << expected.result << ' '
                        << expected.flags.Letters() << ", model gives " << got.result << ' '
                        << got.flags.Letters();
      }
  EXPECT_EQ(mismatches, 0) << "of " << perPair * kPairs << " cases";
  RecordProperty("cases", std::to_string(perPair * kPairs));
  std::printf("%s: %ld cases, %ld mismatch(es)\n",
              std::string(conformance::OperationName(GetParam())).c_str(), perPair * kPairs,
              mismatches);
}

// The bit-exact ones: the transcendentals' one ulp has tests of its own
// (TranscendentalTest*).
std::vector<Op> AllOperations() {
  std::vector<Op> ops;
  for (const auto& [name, op] : conformance::kOperations)
    if (!conformance::Transcendental(op)) ops.push_back(op);
  return ops;
}

std::string OpName(const testing::TestParamInfo<Op>& info) {
  return std::string(conformance::OperationName(info.param));
}

INSTANTIATE_TEST_SUITE_P(Operations, Differential, testing::ValuesIn(AllOperations()), OpName);

}  // namespace
