#pragma once

// The Windows API as this backend uses it: wide-character calls named
// explicitly, no min/max macros, common controls of version 6.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h renames FindResource; the layer has a FindResource of its own.
#undef FindResource
#include <commctrl.h>

// The layer's font character sets have the names wingdi.h takes for macros.
constexpr BYTE kAnsiCharset = ANSI_CHARSET;
constexpr BYTE kDefaultCharset = DEFAULT_CHARSET;
#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
