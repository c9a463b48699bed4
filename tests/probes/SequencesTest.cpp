/*
 * Runs the two button sequences on each engine and checks them from both ends. A RecordingSink
 * takes the place of the memo and shows the lines left and the order of the calls. A TracingEngine
 * wrapped round the fixture's engine shows the operands and results behind those lines, bit for
 * bit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probes/Sequences.h"
#include "support/EngineFixture.h"
#include "support/TracingEngine.h"
#include "support/Values.h"

namespace {

using testing_support::Step;
using testing_support::X;

// Keeps the lines, and every call in order so that a clear among the appends shows.
class RecordingSink : public probes::LineSink {
 public:
  explicit RecordingSink(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void Clear() override {
    // Only the lines go; calls_ keeps its history, so one sink can be followed over several runs.
    lines_.clear();
    calls_.push_back("clear");
  }
  void Append(const std::string& line) override {
    lines_.push_back(line);
    calls_.push_back("append");
  }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> calls_;
};

using Lines = std::vector<std::string>;
const Lines kButton1Lines = {"4", "5", "5", "5", "5"};
const Lines kButton2Lines = {"4", "5"};

using SequencesTest = testing_support::EngineTest;

TEST_P(SequencesTest, EachRunReplacesTheSinkWithOneClearFirst) {
  // The sink starts with a line already in it, so a first run that failed to clear would leave
  // "Memo1" in front.
  RecordingSink sink({"Memo1"});
  probes::Button1Sequence(sink, Engine());
  EXPECT_EQ(sink.Lines(), kButton1Lines);
  probes::Button1Sequence(sink, Engine());
  EXPECT_EQ(sink.Lines(), kButton1Lines);
  probes::Button2Sequence(sink, Engine());
  EXPECT_EQ(sink.Lines(), kButton2Lines);
  probes::Button1Sequence(sink, Engine());
  EXPECT_EQ(sink.Lines(), kButton1Lines);

  // A run is one clear and then an append for each line, so the four runs together make 6 + 6 + 3
  // + 6 = 21 calls.
  Lines oneRun1 = {"clear"}, oneRun2 = {"clear"};
  oneRun1.insert(oneRun1.end(), 5, "append");
  oneRun2.insert(oneRun2.end(), 2, "append");
  Lines expected;
  for (const Lines* run : {&oneRun1, &oneRun1, &oneRun2, &oneRun1})
    expected.insert(expected.end(), run->begin(), run->end());
  EXPECT_EQ(sink.Calls(), expected);
}

// Line five: 5 x hundredth and then x 100, both exact and both kept extended.
TEST_P(SequencesTest, Button1ProductsStayExtendedAndJustAboveFive) {
  testing_support::TracingEngine tracing(Engine());
  RecordingSink sink({});
  probes::Button1Sequence(sink, tracing);
  // The product needs 55 significant bits, two more than a double holds, so a rounding to double
  // in between would change p2's first operand.
  const Step p1 = {"mul", X(0x4001, 0xA000000000000000), X(0x3FF8, 0xA3D70A3D70A3D800),
                   X(0x3FFA, 0xCCCCCCCCCCCCCE00)};
  // The excess 0xF0 is 240 units of 2^-61. Doubles near 5 are 2^-50 apart, so a product rounded to
  // double would be plain 5.
  const Step p2 = {"mul", p1.result, X(0x4005, 0xC800000000000000),
                   X(0x4001, 0xA0000000000000F0)};  // 5 + 15 * 2^-57
  const Step truncation = {"fist", p2.result, {}, {}};
  const auto& steps = tracing.Steps();
  ASSERT_GE(steps.size(), 3U);
  // Widenings come in between; the products and the truncation are in this order.
  std::vector<Step> arithmetic;
  for (const Step& step : steps)
    if (step.op != "fromi32" && step.op != "fromf64") arithmetic.push_back(step);
  // Comparing whole vectors fixes the number of steps too: two truncations and two products in the
  // entire run.
  const std::vector<Step> expected = {{"fist", testing_support::kFive, {}, {}}, p1, p2, truncation};
  EXPECT_EQ(arithmetic, expected);
}

// Both lines through RoundToDecimal and the truncation, the first left below 5.
TEST_P(SequencesTest, Button2TruncatesBothRoundings) {
  testing_support::TracingEngine tracing(Engine());
  RecordingSink sink({});
  probes::Button2Sequence(sink, tracing);
  std::vector<Step> truncations;
  for (const Step& step : tracing.Steps())
    if (step.op == "fist") truncations.push_back(step);
  // Truncation makes 4 of the first operand and 5 of the second, which are the two lines expected
  // below.
  const std::vector<Step> expected = {{"fist", testing_support::kJustBelowFive, {}, {}},
                                      {"fist", testing_support::kFive, {}, {}}};
  EXPECT_EQ(truncations, expected);
  EXPECT_EQ(sink.Lines(), kButton2Lines);
}

INSTANTIATE_FOR_ALL_ENGINES(SequencesTest);

}  // namespace
