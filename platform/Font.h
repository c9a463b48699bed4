#pragma once

#include <cstdint>
#include <string>

#include "platform/Colors.h"

namespace platform {

class PropertyValue;

enum class TFontCharset : std::uint8_t { ANSI_CHARSET, DEFAULT_CHARSET };
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

// A font as the layout describes it. A negative Height is the character
// height in pixels, without internal leading.
class TFont {
 public:
  std::string Name = "Tahoma";
  int Height = -11;
  TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;
  TColor Color = TColor::clWindowText;
  TFontStyles Style = 0;

  // Applies "Name", "Height", ... (the part after "Font.").
  void SetProperty(const PropertyValue& value);
};

}  // namespace platform
