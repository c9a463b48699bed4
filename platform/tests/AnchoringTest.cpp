/*
 * Checks Realign, which places a control in a resized parent from its designed bounds, the
 * parent's designed size, its alignment and its anchors.
 */
#include <gtest/gtest.h>

#include "platform/Anchoring.h"

namespace {

using namespace platform;

TEST(Anchoring, EdgesKeepTheirDistancesFromTheAnchoredSides) {
  const Size design{284, 152};
  // A parent widened from 284 to 384 adds 100: a control anchored right moves from 8 to 108, and
  // one held on both sides widens from 194 to 294. Narrowed to 184, a stretched width of 100 ends
  // at exactly 0.
  const struct {
    const char* what;
    DesignPlacement placement;
    Size parent;
    Rect expected;
  } cases[] = {
      {"top-left stays put",
       {{8, 8, 75, 25}, design, TAlign::alNone, akLeft | akTop},
       {384, 200},
       {8, 8, 75, 25}},
      {"right anchor moves",
       {{8, 8, 75, 25}, design, TAlign::alNone, akTop | akRight},
       {384, 152},
       {108, 8, 75, 25}},
      {"left and right stretch",
       {{10, 0, 100, 20}, design, TAlign::alNone, akLeft | akRight},
       {184, 152},
       {10, 0, 0, 20}},
      {"right alignment keeps width",
       {{90, 0, 194, 152}, design, TAlign::alRight, akTop},
       {384, 252},
       {190, 0, 194, 252}},
      {"right alignment with a left anchor stretches",
       {{90, 0, 194, 152}, design, TAlign::alRight, akLeft | akTop | akRight | akBottom},
       {384, 152},
       {90, 0, 294, 152}},
      {"right alignment glues stored bounds to the edges",
       {{0, 30, 194, 10}, design, TAlign::alRight, akLeft | akTop | akRight | akBottom},
       design,
       {90, 0, 194, 152}},
  };
  for (const auto& c : cases) EXPECT_EQ(Realign(c.placement, c.parent), c.expected) << c.what;
}

}  // namespace
