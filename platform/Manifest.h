#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the application manifest asks of the system.
struct Manifest {
  // The common-controls version the program depends on; empty for none.
  // Version 6 and later draw controls in the system's own style.
  std::string commonControlsVersion;
  std::string executionLevel;
  bool uiAccess = false;

  bool UsesVisualStyles() const;
};

// Reads the manifest XML; throws std::runtime_error naming what is wrong,
// including a request for rights this program does not take (it always runs
// with those of the user who started it).
Manifest ParseManifest(std::string_view xml);

}  // namespace platform
