#pragma once

#include <string>
#include <string_view>

namespace platform {

// The layer's text is UTF-8; the wide-character Windows calls take UTF-16.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace platform
