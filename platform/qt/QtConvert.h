#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>

#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/Icon.h"

namespace platform {

// The system palette's colour that the layout's colour names. Windows' system
// colours map by what they paint: the button face is a form's ground (Window),
// the window colour a text box's (Base), and the window text is the text drawn
// in a place, which the toolkit's scheme gives by role: Text on a text box,
// ButtonText on a button, WindowText on the form itself.
QColor ToQColor(TColor color, QPalette::ColorRole textRole = QPalette::WindowText);
// The toolkit font that asks for this family at this pixel height.
QFont ToQFont(const TFont& font);
QIcon ToQIcon(const TIcon& icon);
// Text colours of a widget with a font of its own.
void SetTextColour(QWidget& widget, TColor color);

}  // namespace platform
