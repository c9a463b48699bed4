#pragma once

#include "platform/win32/Win32Api.h"

namespace platform {

class TControl;
class TForm;

// The windows behind the layer's objects, for tests that look at them as the
// system does.
HWND WindowOf(const TControl& control);
HWND WindowOf(const TForm& form);

}  // namespace platform
