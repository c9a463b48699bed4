#pragma once

#include <cstdint>

namespace platform {

class PropertyValue;

// Colours by their role in the system palette.
enum class TColor : std::uint8_t { clBtnFace, clWindow, clWindowText };

TColor ReadColor(const PropertyValue& value);

}  // namespace platform
