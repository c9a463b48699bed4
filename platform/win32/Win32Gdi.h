#pragma once

#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/Icon.h"
#include "platform/win32/Win32Api.h"

namespace platform {

// A GDI object the holder deletes.
class OwnedFont {
 public:
  OwnedFont() = default;
  explicit OwnedFont(HFONT font) : font_(font) {}
  OwnedFont(const OwnedFont&) = delete;
  OwnedFont& operator=(OwnedFont&& other) noexcept {
    std::swap(font_, other.font_);
    return *this;
  }
  ~OwnedFont() {
    if (font_ != nullptr) DeleteObject(font_);
  }
  HFONT Get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

class OwnedIcon {
 public:
  OwnedIcon() = default;
  explicit OwnedIcon(HICON icon) : icon_(icon) {}
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(OwnedIcon&& other) noexcept {
    std::swap(icon_, other.icon_);
    return *this;
  }
  ~OwnedIcon() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  HICON Get() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};

// The font that asks for this face at this character height (negative: without leading).
OwnedFont CreateFontFor(const TFont& font);
int SystemColourIndex(TColor color);
// The icon's image nearest `size` pixels square, drawn at that size.
OwnedIcon CreateIconFor(const TIcon& icon, int size);

}  // namespace platform
