#pragma once

#include <memory>
#include <vector>

#include "platform/Geometry.h"

class QIcon;

namespace platform {

class PropertyValue;

// An icon file's images: 32-bit bitmaps and PNG images, each square.
class TIcon {
 public:
  // Reads icon-file bytes; rejects a malformed file naming what is wrong.
  void SetProperty(const PropertyValue& value);

  bool Empty() const { return sizes_.empty(); }
  const std::vector<Size>& Sizes() const { return sizes_; }
  QIcon ToQIcon() const;

 private:
  // Decoded once, when the layout is read, and held only by the toolkit icon.
  std::vector<Size> sizes_;
  std::shared_ptr<const QIcon> icon_;
};

}  // namespace platform
