#pragma once

#include <cstdint>

#include "platform/Geometry.h"

namespace platform {

enum class TAlign : std::uint8_t { alNone, alRight };

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

// A control's place as the layout left it, with the parent's client size then.
struct DesignPlacement {
  Rect bounds;
  Size parent;
  TAlign align = TAlign::alNone;
  TAnchors anchors = akLeft | akTop;
};

// The control's bounds in a parent of client size `parent`. An edge anchored
// to the parent keeps its distance from the parent's same edge; an
// un-anchored dimension keeps its size. Right alignment glues the control to
// the top, right and bottom edges; an anchored left edge then stretches it.
Rect Realign(const DesignPlacement& design, Size parent);

}  // namespace platform
