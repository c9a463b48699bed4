/*
 * Centres a window on a screen and bounds the result on the left and top only.
 */
#include "platform/Placement.h"

#include <algorithm>

namespace platform {

Point CentredPlacement(Size window, Rect screen, Rect virtualDesktop) {
  const int left = screen.left + (screen.width - window.width) / 2;
  const int top = screen.top + (screen.height - window.height) / 2;
  // A window 2000 wide on a 1920 screen at 0 gets left -40, raised to a desktop edge of 0.
  return {std::max(left, virtualDesktop.left), std::max(top, virtualDesktop.top)};
}

}  // namespace platform
