// A memo's lines through the layer, on whichever backend the build has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestForm.h"

namespace {

using Lines = FormTest;

TEST_F(Lines, ClearAndAppendOneLineAtATime) {
  const auto form = Build();
  platform::TStrings& lines = *form->Box->Lines;
  EXPECT_THAT(lines.ToVector(), testing::ElementsAre("one", "two"));
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  lines.Append("4");
  lines.Append("");
  lines.Append("5");
  EXPECT_THAT(lines.ToVector(), testing::ElementsAre("4", "", "5"));
  EXPECT_EQ(lines.Strings(1), "");
  EXPECT_THROW(lines.Strings(3), std::out_of_range);
}

// An empty first line is a line like any other.
TEST_F(Lines, AnEmptyFirstLineCounts) {
  const auto form = Build();
  platform::TStrings& lines = *form->Box->Lines;
  lines.Clear();
  lines.Append("");
  EXPECT_EQ(lines.Count(), 1);
  lines.Append("x");
  EXPECT_THAT(lines.ToVector(), testing::ElementsAre("", "x"));
}

}  // namespace
