/*
 * Turns the layer's fonts, colours and icons into GDI and USER32 objects at the screen's density.
 * Fonts and icons come back in owners that release the handle, so a caller must keep the owner for
 * as long as a window uses it. Colours become system colour indexes, which need no release.
 */
#include "platform/win32/Win32Gdi.h"

#include <stdexcept>

#include "platform/win32/Win32Text.h"

namespace platform {

int ScreenPixelsPerInch() {
  // Measured on the first call and kept for the whole run, so all scaling uses one density.
  static const int density = [] {
    const HDC screen = GetDC(nullptr);
    const int perInch = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // The fallback also keeps ToLogical from dividing by zero.
    return perInch > 0 ? perInch : 96;
  }();
  return density;
}

OwnedFont CreateFontFor(const TFont& font) {
  LOGFONTW logical{};
  // Scaling keeps the sign: -12 at 144 per inch becomes -18.
  logical.lfHeight = ToDevice(font.Height);
  logical.lfWeight = (font.Style & fsBold) != 0 ? FW_BOLD : FW_NORMAL;
  logical.lfItalic = (font.Style & fsItalic) != 0;
  logical.lfUnderline = (font.Style & fsUnderline) != 0;
  logical.lfStrikeOut = (font.Style & fsStrikeOut) != 0;
  logical.lfCharSet = font.Charset == TFontCharset::ANSI_CHARSET ? kAnsiCharset : kDefaultCharset;
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logical.lfQuality = DEFAULT_QUALITY;
  logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Cut to 31 UTF-16 units; the zeroed structure supplies the terminator that copy does not write.
  const std::wstring face = Widen(font.Name).substr(0, LF_FACESIZE - 1);
  face.copy(logical.lfFaceName, face.size());
  const HFONT created = CreateFontIndirectW(&logical);
  if (created == nullptr)
    throw std::runtime_error("the system refused the font '" + font.Name + "'");
  // Built in the return statement because Owned can be neither copied nor move-constructed.
  return OwnedFont(created);
}

int SystemColourIndex(TColor color) {
  switch (color) {
    case TColor::clBtnFace:
      return COLOR_BTNFACE;
    case TColor::clWindow:
      return COLOR_WINDOW;
    case TColor::clWindowText:
      break;
  }
  return COLOR_WINDOWTEXT;
}

OwnedIcon CreateIconFor(const TIcon& icon, int size) {
  // The smallest image at least as large, else the largest: scaling down looks better.
  const IconImage* best = nullptr;
  for (const IconImage& image : icon.Images()) {
    const bool fits = image.size >= size;
    // From 16, 32 and 48, a size of 20 picks 32 and a size of 64 picks 48.
    if (best == nullptr || (fits && (best->size < size || image.size < best->size)) ||
        (!fits && best->size < size && image.size > best->size))
      best = &image;
  }
  // An icon without images gives an empty owner, not an exception.
  if (best == nullptr) return {};
  // Both kinds are stored as the icon resource format keeps them.
  const HICON created = CreateIconFromResourceEx(const_cast<PBYTE>(best->bytes.data()),
                                                 static_cast<DWORD>(best->bytes.size()), TRUE,
                                                 0x00030000, size, size, LR_DEFAULTCOLOR);
  if (created == nullptr)
    throw std::runtime_error("the system could not read the icon's " + std::to_string(best->size) +
                             "-pixel image");
  return OwnedIcon(created);
}

}  // namespace platform
