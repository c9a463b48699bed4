#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>

#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/Icon.h"

namespace platform {

// The system palette's colour for the role.
QColor ToQColor(TColor color);
// The toolkit font that asks for this family at this pixel height.
QFont ToQFont(const TFont& font);
QIcon ToQIcon(const TIcon& icon);
// Text colours of a widget with a font of its own.
void SetTextColour(QWidget& widget, TColor color);

}  // namespace platform
