/*
 * Checks an icon file and lists its images without copying them. TIcon::SetProperty puts the bytes
 * in a shared buffer, Directory walks the directory entries and bounds each one, and Image checks
 * the header of the image an entry points to. The resulting spans point into that buffer, so it
 * must live as long as they do. Faults are thrown as std::invalid_argument and turned into a
 * rejected property in SetProperty.
 */
#include "platform/Icon.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/PropertyValue.h"

namespace platform {
namespace {

// Little-endian fields of the icon file.
std::uint32_t Read(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
  // Starts at the highest byte, which is stored last: the hex bytes 20 01 give 0x0120, or 288.
  // Bounds are the caller's task, here and in ReadBigEndian32.
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | data[at + i];
  return value;
}

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
         std::uint32_t{data[at + 2]} << 8 | data[at + 3];
}

// Throws std::invalid_argument naming the fault.
// `bitsPerPixel` is what the directory says of the image; it must agree.
IconImage Image(std::span<const std::uint8_t> bytes, int size, int bitsPerPixel,
                std::size_t number) {
  const std::string which = "the " + std::to_string(size) + "-pixel image";
  if (bitsPerPixel != 32)
    throw std::invalid_argument("the directory gives " + which + " " +
                                std::to_string(bitsPerPixel) + " bits per pixel, not 32");
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin())) {
    // The first chunk is the header, which gives width and height.
    if (bytes.size() < 24 || ReadBigEndian32(bytes, 12) != 0x49484452)
      throw std::invalid_argument(which + " is a PNG without its header");
    if (ReadBigEndian32(bytes, 16) != static_cast<std::uint32_t>(size) ||
        ReadBigEndian32(bytes, 20) != static_cast<std::uint32_t>(size))
      throw std::invalid_argument(which + " is a PNG of another size");
    // Bit depth and colour type: 8 bits per channel of RGBA, 32 bits a pixel.
    if (bytes.size() < 26 || bytes[24] != 8 || bytes[25] != 6)
      throw std::invalid_argument(which + " is a PNG, but not of 8-bit RGBA");
    return {size, IconImage::Format::Png, bytes};
  }
  const std::size_t n = static_cast<std::size_t>(size);
  // The length is tested first, so the header reads after it stay in bounds; a 16-pixel image
  // needs at least 40 + 4 * 256 = 1064 bytes. The header's height must be twice the size, 32 in
  // that case, because it counts the AND mask's rows too.
  if (bytes.size() < 40 + 4 * n * n || Read(bytes, 0, 4) != 40 || Read(bytes, 4, 4) != n ||
      Read(bytes, 8, 4) != 2 * n || Read(bytes, 14, 2) != 32)
    throw std::invalid_argument(which + " (image " + std::to_string(number) +
                                ") is neither a 32-bit bitmap nor a PNG of that size");
  return {size, IconImage::Format::Bitmap32, bytes};
}

std::vector<IconImage> Directory(std::span<const std::uint8_t> data) {
  if (data.size() < 6 || Read(data, 0, 2) != 0 || Read(data, 2, 2) != 1)
    throw std::invalid_argument("not an icon file");
  const std::size_t count = Read(data, 4, 2);
  if (count == 0) throw std::invalid_argument("the icon holds no image");
  if (data.size() < 6 + 16 * count) throw std::invalid_argument("the icon directory is cut short");
  std::vector<IconImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    // One byte cannot hold 256, so the directory writes it as 0.
    const int width = data[at] == 0 ? 256 : data[at];
    const int height = data[at + 1] == 0 ? 256 : data[at + 1];
    const std::size_t offset = Read(data, at + 12, 4);
    const std::size_t length = Read(data, at + 8, 4);
    if (width != height)
      throw std::invalid_argument("image " + std::to_string(i + 1) + " is not square");
    // Subtracting from the file size avoids a sum that could wrap where size_t is 32 bits. With
    // 1000 bytes and offset 900, a length of 200 exceeds the 100 left and is refused.
    if (offset > data.size() || length > data.size() - offset)
      throw std::invalid_argument("image " + std::to_string(i + 1) + " lies outside the file");
    const int bitsPerPixel = static_cast<int>(Read(data, at + 6, 2));
    images.push_back(Image(data.subspan(offset, length), width, bitsPerPixel, i + 1));
  }
  return images;
}

}  // namespace

void TIcon::SetProperty(const PropertyValue& value) {
  if (value.Name() != "Data") value.Unknown("TIcon");
  auto file = std::make_shared<const std::vector<std::uint8_t>>(value.Bytes());
  try {
    // Directory returns a complete list or throws, so a fault leaves images_ as it was.
    images_ = Directory(*file);
  } catch (const std::invalid_argument& fault) {
    value.Reject(fault.what());
  }
  // Moving the pointer leaves the bytes where they are, so the spans in images_ stay valid.
  file_ = std::move(file);
}

std::vector<Size> TIcon::Sizes() const {
  std::vector<Size> sizes;
  for (const IconImage& image : images_) sizes.push_back({image.size, image.size});
  return sizes;
}

}  // namespace platform
