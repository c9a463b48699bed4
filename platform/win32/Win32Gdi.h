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

// The font that asks for this face at this character height (negative: without leading).
OwnedFont CreateFontFor(const TFont& font);
int SystemColourIndex(TColor color);
// The icon's image nearest `size` pixels square, drawn at that size.
OwnedIcon CreateIconFor(const TIcon& icon, int size);

}  // namespace platform
