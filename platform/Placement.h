#pragma once

#include "platform/Geometry.h"

namespace platform {

// Where a window of outer size `window` (frame included) goes when it is
// centred on `screen`: integer halves of the spare room, each raised to the
// left or top edge of the virtual desktop when it falls outside it.
Point CentredPlacement(Size window, Rect screen, Rect virtualDesktop);

}  // namespace platform
