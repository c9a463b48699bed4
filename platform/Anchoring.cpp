#include "platform/Anchoring.h"

namespace platform {
namespace {

// One axis: the start and length in the parent's new extent.
void Axis(int start, int length, int designExtent, int extent, bool anchorStart, bool anchorEnd,
          int& newStart, int& newLength) {
  const int endGap = designExtent - (start + length);
  newStart = start;
  newLength = length;
  if (anchorStart && anchorEnd) {
    newLength = extent - start - endGap;
  } else if (anchorEnd) {
    newStart = extent - endGap - length;
  }
}

}  // namespace

Rect Realign(const DesignPlacement& design, Size parent) {
  Rect bounds = design.bounds;
  Size designParent = design.parent;
  TAnchors anchors = design.anchors;
  if (design.align == TAlign::alRight) {
    // Flush with the top, bottom and right edges whatever the stored bounds said.
    bounds.top = 0;
    bounds.height = designParent.height;
    bounds.left = designParent.width - bounds.width;
    anchors |= akTop | akRight | akBottom;
  }
  Rect result;
  Axis(bounds.left, bounds.width, designParent.width, parent.width, (anchors & akLeft) != 0,
       (anchors & akRight) != 0, result.left, result.width);
  Axis(bounds.top, bounds.height, designParent.height, parent.height, (anchors & akTop) != 0,
       (anchors & akBottom) != 0, result.top, result.height);
  if (result.width < 0) result.width = 0;
  if (result.height < 0) result.height = 0;
  return result;
}

}  // namespace platform
