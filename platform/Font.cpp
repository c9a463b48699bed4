/*
 * Applies one stored font property at a time to a TFont, checking it first. The names arrive
 * without their "Font." prefix, which TControl::SetProperty strips.
 */
#include "platform/Font.h"

#include "platform/PropertyValue.h"

namespace platform {

void TFont::SetProperty(const PropertyValue& value) {
  const std::string& name = value.Name();
  if (name == "Name") {
    if (value.String().empty()) value.Reject("a font needs a family name");
    Name = value.String();
  } else if (name == "Height") {
    // A positive height would be the cell height, leading included; the
    // layouts this program reads give the character height, negated.
    if (value.Integer() >= 0) value.Reject("give the character height as a negative pixel count");
    // The sign is settled above; the range adds the lower limit on the height.
    Height = value.IntegerIn(-kMaxCoordinate, -1);
  } else if (name == "Charset") {
    static constexpr std::pair<const char*, TFontCharset> kNames[] = {
        {"ANSI_CHARSET", TFontCharset::ANSI_CHARSET},
        {"DEFAULT_CHARSET", TFontCharset::DEFAULT_CHARSET},
    };
    Charset = value.OneOf(kNames);
  } else if (name == "Color") {
    Color = ReadColor(value);
  } else if (name == "Style") {
    // Collected apart and assigned at the end, so the stored set replaces the old style instead of
    // adding to it. fsBold with fsItalic gives 3, and an empty set clears every style.
    TFontStyles style = 0;
    for (const std::string& member : value.Set()) {
      if (member == "fsBold") {
        style |= fsBold;
      } else if (member == "fsItalic") {
        style |= fsItalic;
      } else if (member == "fsUnderline") {
        style |= fsUnderline;
      } else if (member == "fsStrikeOut") {
        style |= fsStrikeOut;
      } else {
        value.Reject("'" + member + "' is not a font style");
      }
    }
    Style = style;
  } else {
    value.Unknown("TFont");
  }
}

}  // namespace platform
