/*
 * Turns the layout's colours, fonts and icons into Qt's own types. Colours are looked up in the
 * application palette at each call. SetTextColour asks ToQColor once per role, because one layout
 * colour can mean a different palette entry on each kind of widget.
 */
#include "platform/qt/QtConvert.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace platform {

QColor ToQColor(TColor color, QPalette::ColorRole textRole) {
  const QPalette palette = QApplication::palette();
  switch (color) {
    case TColor::clBtnFace:
      return palette.color(QPalette::Window);
    case TColor::clWindow:
      return palette.color(QPalette::Base);
    case TColor::clWindowText:
      // This colour depends on where the text is drawn, so it leaves the switch and takes the
      // caller's role.
      break;
  }
  return palette.color(textRole);
}

QFont ToQFont(const TFont& font) {
  // Text is Unicode here, so the character set needs no counterpart.
  QFont result(QString::fromStdString(font.Name));
  // The layout gives the height as a negative number and Qt wants a positive pixel size: a Height
  // of -13 gives 13 pixels.
  result.setPixelSize(-font.Height);
  result.setBold((font.Style & fsBold) != 0);
  result.setItalic((font.Style & fsItalic) != 0);
  result.setUnderline((font.Style & fsUnderline) != 0);
  result.setStrikeOut((font.Style & fsStrikeOut) != 0);
  return result;
}

namespace {

QImage Decode(const IconImage& image) {
  if (image.format == IconImage::Format::Png) {
    QImage png;
    png.loadFromData(image.bytes.data(), static_cast<int>(image.bytes.size()), "PNG");
    return png;
  }
  // Rows bottom-up in BGRA after the 40-byte header; 32-bit images need no AND mask.
  const std::size_t n = static_cast<std::size_t>(image.size);
  QImage decoded(image.size, image.size, QImage::Format_ARGB32);
  for (std::size_t row = 0; row < n; ++row) {
    // For size 16, row 0 is read from byte 40 + 64 * 15 = 1000, the last row stored, and row 15
    // from byte 40.
    const std::uint8_t* source = image.bytes.data() + 40 + 4 * n * (n - 1 - row);
    auto* target = reinterpret_cast<QRgb*>(decoded.scanLine(static_cast<int>(row)));
    for (std::size_t column = 0; column < n; ++column, source += 4)
      target[column] = qRgba(source[2], source[1], source[0], source[3]);
  }
  return decoded;
}

}  // namespace

QIcon ToQIcon(const TIcon& icon) {
  QIcon result;
  for (const IconImage& image : icon.Images()) result.addPixmap(QPixmap::fromImage(Decode(image)));
  return result;
}

void SetTextColour(QWidget& widget, TColor color) {
  QPalette palette = widget.palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, ToQColor(color, role));
  widget.setPalette(palette);
}

}  // namespace platform
