#pragma once

#include <cstdint>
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

  bool Empty() const { return data_.empty(); }
  std::vector<Size> Sizes() const;
  QIcon ToQIcon() const;

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace platform
