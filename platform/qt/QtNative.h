/*
 * Declares the Qt side of the layer's controls and forms. A control holds one widget and has two
 * bases: the Native one is the interface it implements, and QtControl leads back to the widget. A
 * QtForm makes its controls as children of its own window.
 */
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "platform/MemoLines.h"
#include "platform/Native.h"

class QAccessibleInterface;
class QPlainTextEdit;
class QPushButton;

namespace platform {

// The backend over Qt 6 Widgets: a control is a widget, a form a top-level widget.
class QtControl {
 public:
  virtual ~QtControl() = default;
  // WidgetOf and QtForm::SetTabOrder get here by a dynamic_cast to a reference, which throws
  // std::bad_cast for an object without this base.
  virtual QWidget* Widget() const = 0;
};

class QtButton final : public NativeButton, public QtControl {
 public:
  QtButton(QWidget* parent, std::function<void()> clicked);
  ~QtButton() override;
  QWidget* Widget() const override;
  Rect Bounds() const override;
  void SetBounds(Rect bounds) override;
  void SetFont(const TFont& font) override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;

 private:
  // The destructor deletes it although it also has a Qt parent, so the QtButton must go before the
  // parent widget does.
  QPushButton* button_;
};

class QtMemo final : public NativeMemo, public QtControl {
 public:
  explicit QtMemo(QWidget* parent);
  ~QtMemo() override;
  QWidget* Widget() const override;
  Rect Bounds() const override;
  void SetBounds(Rect bounds) override;
  void SetFont(const TFont& font) override;
  std::vector<std::string> Lines() const override;
  void Clear() override;
  void Append(const std::string& line) override;
  void SetAccessibleName(const std::string& name) override;

 private:
  QPlainTextEdit* editor_;
  // Updated from the document's change signal through a captured this; the destructor deletes the
  // editor while this member still exists.
  MemoLines lines_;
};

class FormWindow;

// Screen readers hear a form as a window (a frame), not as a filler.
QAccessibleInterface* AccessibleForm(const QString& className, QObject* object);

class QtForm final : public NativeForm {
 public:
  explicit QtForm(TForm& form);
  ~QtForm() override;

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  Size ClientSize() const override;
  void SetClientSize(Size size) override;
  Rect FrameRect() const override;
  void MoveFrameTo(Point topLeft) override;
  void SetAppearance(TColor color, const TFont& font) override;
  void SetIcon(const TIcon& icon) override;
  void SetTabOrder(const std::vector<NativeControl*>& sequence) override;
  void KeepOffTaskBar() override;
  void Show() override;
  std::unique_ptr<NativeButton> CreateButton(std::function<void()> clicked) override;
  std::unique_ptr<NativeMemo> CreateMemo() override;

  QWidget* Widget() const;

 private:
  // FormWindow is incomplete here, so the destructor is defined in the .cpp, after the full class.
  std::unique_ptr<FormWindow> window_;
};

}  // namespace platform
