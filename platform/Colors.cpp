#include "platform/Colors.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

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

QColor ToQColor(TColor color) {
  const QPalette palette = QApplication::palette();
  switch (color) {
    case TColor::clBtnFace:
      return palette.color(QPalette::Button);
    case TColor::clWindow:
      return palette.color(QPalette::Base);
    case TColor::clWindowText:
      break;
  }
  return palette.color(QPalette::WindowText);
}

}  // namespace platform
