#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

class PropertyValue;

// One image of an icon file, as the file stores it.
struct IconImage {
  enum class Format : std::uint8_t {
    // A 40-byte bitmap header, BGRA rows bottom-up, then the AND mask.
    Bitmap32,
    Png,
  };
  int size = 0;  // square
  Format format = Format::Bitmap32;
  std::span<const std::uint8_t> bytes;
};

// An icon file's images: 32-bit bitmaps and PNG images, each square.
class TIcon {
 public:
  // Reads icon-file bytes; rejects a malformed file naming what is wrong.
  void SetProperty(const PropertyValue& value);

  bool Empty() const { return images_.empty(); }
  std::vector<Size> Sizes() const;
  const std::vector<IconImage>& Images() const { return images_; }

 private:
  // The images point into the file, which the icon keeps.
  std::shared_ptr<const std::vector<std::uint8_t>> file_;
  std::vector<IconImage> images_;
};

}  // namespace platform
