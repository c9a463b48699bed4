#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/Geometry.h"

// What the layer asks of the toolkit underneath. The layer itself (layouts,
// properties, binding, alignment, placement) is written once; each backend
// implements these classes over its toolkit, and the build links one of them.
namespace platform {

class TFont;
class TForm;
class TIcon;
struct Manifest;
struct VersionInfo;

// A child control's window.
class NativeControl {
 public:
  NativeControl() = default;
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;
  virtual ~NativeControl() = default;

  // In the form's client area.
  virtual Rect Bounds() const = 0;
  virtual void SetBounds(Rect bounds) = 0;
  // A font of the control's own, in place of the form's.
  virtual void SetFont(const TFont& font) = 0;
};

class NativeButton : public NativeControl {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

// A multi-line text box: bordered, wrapping, Enter breaks the line, Tab moves
// the focus on, no scroll bars, editable.
class NativeMemo : public NativeControl {
 public:
  virtual std::vector<std::string> Lines() const = 0;
  virtual void Clear() = 0;
  // Adds the line at the end and scrolls it into view.
  virtual void Append(const std::string& line) = 0;
  // What assistive technology calls the box, which has no caption of its own.
  virtual void SetAccessibleName(const std::string& name) = 0;
};

// A form's top-level window: sizeable, with the system menu and both boxes.
// It tells its form when the client area changes size (TForm::ClientResized)
// and the application when it is closed (TApplication::FormClosed).
class NativeForm {
 public:
  NativeForm() = default;
  NativeForm(const NativeForm&) = delete;
  NativeForm& operator=(const NativeForm&) = delete;
  virtual ~NativeForm() = default;

  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual Size ClientSize() const = 0;
  virtual void SetClientSize(Size size) = 0;
  // The outer window, frame included, in screen coordinates.
  virtual Rect FrameRect() const = 0;
  virtual void MoveFrameTo(Point topLeft) = 0;

  // Background colour and the font the controls without one of their own use.
  virtual void SetAppearance(TColor color, const TFont& font) = 0;
  virtual void SetIcon(const TIcon& icon) = 0;
  // The order Tab visits the controls in.
  virtual void SetTabOrder(const std::vector<NativeControl*>& sequence) = 0;
  // Off the taskbar: the main window when it does not carry the taskbar button.
  virtual void KeepOffTaskBar() = 0;
  virtual void Show() = 0;

  // `clicked` runs when the user clicks the button.
  virtual std::unique_ptr<NativeButton> CreateButton(std::function<void()> clicked) = 0;
  virtual std::unique_ptr<NativeMemo> CreateMemo() = 0;
};

struct ScreenGeometry {
  Rect primary;
  // Spans every monitor.
  Rect virtualDesktop;
};

// The toolkit as a whole: its event loop, its screens, its message boxes.
class NativeToolkit {
 public:
  NativeToolkit() = default;
  NativeToolkit(const NativeToolkit&) = delete;
  NativeToolkit& operator=(const NativeToolkit&) = delete;
  virtual ~NativeToolkit() = default;

  virtual std::unique_ptr<NativeForm> CreateForm(TForm& form) = 0;
  virtual ScreenGeometry Screens() const = 0;
  // Runs the event loop until Quit.
  virtual void Run() = 0;
  virtual void Quit() = 0;
  // Reports a failure to the user, over `owner` where there is one.
  virtual void ShowError(const std::string& title, const std::string& message,
                         NativeForm* owner) = 0;
};

// Defined by the backend the build links.
// Starts the toolkit under the program's manifest, for that version.
std::unique_ptr<NativeToolkit> StartToolkit(const Manifest& manifest, const VersionInfo& version);
// Tells the user why the program could not start, where they will see it.
void ShowStartupFailure(const std::string& message);

}  // namespace platform
