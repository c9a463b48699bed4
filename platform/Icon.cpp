#include "platform/Icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <string>

#include "platform/PropertyValue.h"

namespace platform {
namespace {

// Little-endian fields of the icon file.
std::uint32_t Read(const std::vector<std::uint8_t>& data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | data[at + i];
  return value;
}

struct Entry {
  int size;
  std::size_t offset;
  std::size_t length;
};

// Throws std::invalid_argument naming the fault.
std::vector<Entry> Directory(const std::vector<std::uint8_t>& data) {
  if (data.size() < 6 || Read(data, 0, 2) != 0 || Read(data, 2, 2) != 1)
    throw std::invalid_argument("not an icon file");
  const std::size_t count = Read(data, 4, 2);
  if (count == 0) throw std::invalid_argument("the icon holds no image");
  if (data.size() < 6 + 16 * count) throw std::invalid_argument("the icon directory is cut short");
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    const int width = data[at] == 0 ? 256 : data[at];
    const int height = data[at + 1] == 0 ? 256 : data[at + 1];
    const Entry entry{width, Read(data, at + 12, 4), Read(data, at + 8, 4)};
    if (width != height)
      throw std::invalid_argument("image " + std::to_string(i + 1) + " is not square");
    if (entry.offset > data.size() || entry.length > data.size() - entry.offset)
      throw std::invalid_argument("image " + std::to_string(i + 1) + " lies outside the file");
    entries.push_back(entry);
  }
  return entries;
}

QImage Decode(const std::vector<std::uint8_t>& data, const Entry& entry) {
  const std::uint8_t* bytes = data.data() + entry.offset;
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
  if (entry.length >= 4 && std::equal(kPng, kPng + 4, bytes)) {
    QImage image;
    image.loadFromData(bytes, static_cast<int>(entry.length), "PNG");
    return image;
  }
  // A bitmap: 40-byte header, rows bottom-up in BGRA, then the AND mask,
  // which 32-bit images do not need.
  const std::size_t n = static_cast<std::size_t>(entry.size);
  if (entry.length < 40 + 4 * n * n || Read(data, entry.offset, 4) != 40 ||
      Read(data, entry.offset + 14, 2) != 32)
    return {};
  QImage image(entry.size, entry.size, QImage::Format_ARGB32);
  for (std::size_t row = 0; row < n; ++row) {
    const std::uint8_t* source = bytes + 40 + 4 * n * (n - 1 - row);
    auto* target = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
    for (std::size_t column = 0; column < n; ++column, source += 4)
      target[column] = qRgba(source[2], source[1], source[0], source[3]);
  }
  return image;
}

}  // namespace

void TIcon::SetProperty(const PropertyValue& value) {
  if (value.Name() != "Data") value.Unknown("TIcon");
  const std::vector<std::uint8_t>& data = value.Bytes();
  std::vector<Size> sizes;
  auto icon = std::make_shared<QIcon>();
  try {
    for (const Entry& entry : Directory(data)) {
      const QImage image = Decode(data, entry);
      if (image.isNull() || image.width() != entry.size || image.height() != entry.size)
        value.Reject("the " + std::to_string(entry.size) +
                     "-pixel image is neither a 32-bit bitmap nor a PNG of that size");
      icon->addPixmap(QPixmap::fromImage(image));
      sizes.push_back({entry.size, entry.size});
    }
  } catch (const std::invalid_argument& fault) {
    value.Reject(fault.what());
  }
  sizes_ = std::move(sizes);
  icon_ = std::move(icon);
}

QIcon TIcon::ToQIcon() const { return icon_ ? *icon_ : QIcon(); }

}  // namespace platform
