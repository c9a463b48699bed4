/*
 * Turns a colour name from a layout into its palette role, leaving the matching to
 * PropertyValue::OneOf.
 */
#include "platform/Colors.h"

#include "platform/PropertyValue.h"

namespace platform {

TColor ReadColor(const PropertyValue& value) {
  static constexpr std::pair<const char*, TColor> kNames[] = {
      {"clBtnFace", TColor::clBtnFace},
      {"clWindow", TColor::clWindow},
      {"clWindowText", TColor::clWindowText},
  };
  return value.OneOf(kNames);
}

}  // namespace platform
