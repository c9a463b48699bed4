#include "platform/Resources.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Text.h"

namespace platform {

// The executable's own resources, compiled in by the resource compiler.
std::optional<std::string_view> FindResource(ResourceType type, std::string_view name) {
  const wchar_t* kind = type == ResourceType::RCData     ? MAKEINTRESOURCEW(10)   // RT_RCDATA
                        : type == ResourceType::Manifest ? MAKEINTRESOURCEW(24)   // RT_MANIFEST
                                                         : MAKEINTRESOURCEW(16);  // RT_VERSION
  // "#1" asks for the resource of number 1; names compare without regard to case.
  const bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
  const std::wstring key = (number ? L"#" : L"") + Widen(name);
  const HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, key.c_str(), kind);
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(data), SizeofResource(module, found));
}

}  // namespace platform
