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

// Reads "Key = Value" lines; throws std::runtime_error naming the line.
VersionInfo ParseVersionInfo(std::string_view text);

}  // namespace platform
