#pragma once

#include <string>
#include <string_view>

namespace platform {

// The program's version block.
struct VersionInfo {
  unsigned language = 0;  // 0x0409: US English
  unsigned codePage = 0;  // 1252
  std::string fileVersion;
  std::string productVersion;
};

// Reads the version block in either of its stored forms: the binary
// VS_VERSIONINFO of a Windows resource, or "Key = Value" lines. Throws
// std::runtime_error naming what is wrong and where.
VersionInfo ParseVersionInfo(std::string_view block);

// The two forms on their own.
VersionInfo ParseVersionText(std::string_view text);
VersionInfo ParseVersionResource(std::string_view resource);

}  // namespace platform
