#pragma once

class QWidget;

namespace platform {

class TControl;
class TForm;

// The widgets behind the layer's objects, for tests that look at them as the
// toolkit does.
QWidget* WidgetOf(const TControl& control);
QWidget* WidgetOf(const TForm& form);

}  // namespace platform
