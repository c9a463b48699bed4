#pragma once

#include <cstdint>

class QColor;

namespace platform {

class PropertyValue;

// Colours by their role in the system palette.
enum class TColor : std::uint8_t { clBtnFace, clWindow, clWindowText };

TColor ReadColor(const PropertyValue& value);
QColor ToQColor(TColor color);

}  // namespace platform
