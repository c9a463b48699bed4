// The readers of the program's own resources on arbitrary bytes: the
// manifest's XML and the version block in both its forms. Any input may be
// rejected with an error; none may crash or hang.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/Manifest.h"
#include "platform/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    platform::ParseManifest(bytes);
  } catch (const std::runtime_error&) {
  }
  try {
    platform::ParseVersionResource(bytes);
  } catch (const std::runtime_error&) {
  }
  try {
    platform::ParseVersionText(bytes);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
