#pragma once

#include <utility>

#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/Icon.h"
#include "platform/win32/Win32Api.h"

namespace platform {

// A font or icon handle that its holder releases.
template <class Handle, auto Release>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(Owned&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Owned() {
    if (handle_ != nullptr) Release(handle_);
  }
  Handle Get() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

inline void ReleaseFont(HFONT font) { DeleteObject(font); }
inline void ReleaseIcon(HICON icon) { DestroyIcon(icon); }
using OwnedFont = Owned<HFONT, ReleaseFont>;
using OwnedIcon = Owned<HICON, ReleaseIcon>;

// Layouts are in pixels at 96 per inch; the screen's are its own. The
// program declares itself aware of the system's density, so the system
// leaves the scaling to it.
int ScreenPixelsPerInch();
inline int ToDevice(int logical) { return MulDiv(logical, ScreenPixelsPerInch(), 96); }
inline int ToLogical(int device) { return MulDiv(device, 96, ScreenPixelsPerInch()); }

// The font that asks for this face at this character height (negative: without
// leading), scaled to the screen; throws when the system refuses it.
OwnedFont CreateFontFor(const TFont& font);
int SystemColourIndex(TColor color);
// The icon's image nearest `size` pixels square, drawn at that size.
OwnedIcon CreateIconFor(const TIcon& icon, int size);

}  // namespace platform
