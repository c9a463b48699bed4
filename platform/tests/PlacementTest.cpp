/*
 * Checks, over a table of cases, where a window goes when it is centred on a screen and kept on
 * the desktop.
 */
#include <gtest/gtest.h>

#include "platform/Placement.h"

namespace {

using namespace platform;

TEST(Placement, CentresTheWholeWindowAndStaysOnTheDesktop) {
  const Rect screen{0, 0, 1280, 1024};
  const struct {
    Size window;
    Rect screen;
    Rect desktop;
    // (1280 - 1400) / 2 is -60, which stands where the desktop reaches left of 0; otherwise 0 is
    // expected.
    Point expected;
  } cases[] = {
      {{286, 177}, screen, screen, {497, 423}},  // halves rounded down
      {{1400, 1100}, screen, screen, {0, 0}},    // larger than the screen
      {{286, 177}, screen, {-1920, 0, 3200, 1024}, {497, 423}},
      {{1400, 200}, screen, {-1920, 0, 3200, 1024}, {-60, 412}},  // room on the left
  };
  for (const auto& c : cases)
    EXPECT_EQ(CentredPlacement(c.window, c.screen, c.desktop), c.expected)
        << c.window.width << "x" << c.window.height;
}

}  // namespace
