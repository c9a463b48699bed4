#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QWindow>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtNative.h"
#include "platform/qt/QtWidgets.h"

namespace platform {

// The toolkit window behind a form, passing its events on to the form.
class FormWindow final : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  }

  void SetTabOrder(std::vector<QWidget*> sequence) { tabs_ = std::move(sequence); }
  void Shown() { shown_ = true; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    form_.ClientResized();
    FrameChanged();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    FrameChanged();
  }
  // Tab and Backtab follow TabOrder, whatever order the controls were made in.
  bool focusNextPrevChild(bool next) override {
    if (tabs_.empty()) return QWidget::focusNextPrevChild(next);
    const QWidget* current = focusWidget();
    std::size_t at = tabs_.size();
    for (std::size_t i = 0; i < tabs_.size(); ++i)
      if (tabs_[i] == current || tabs_[i]->isAncestorOf(current)) at = i;
    const std::size_t count = tabs_.size();
    const std::size_t target = at == count ? (next ? 0 : count - 1)
                               : next      ? (at + 1) % count
                                           : (at + count - 1) % count;
    tabs_[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) Application->FormClosed(form_);
  }

 private:
  // The window manager adds its frame only after the window is shown;
  // centring on the bare client area would leave the window low by half the
  // title bar. Once the frame is first known, place the window again.
  void FrameChanged() {
    if (!shown_ || frameKnown_ || !isVisible()) return;
    const QWindow* handle = windowHandle();
    if (handle == nullptr || handle->frameMargins().isNull()) return;
    frameKnown_ = true;
    form_.PlaceOnScreen();
  }

  TForm& form_;
  std::vector<QWidget*> tabs_;
  bool shown_ = false;
  bool frameKnown_ = false;
};

QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<FormWindow*>(object))
    return new QAccessibleWidget(window, QAccessible::Window);
  return nullptr;
}

QWidget* WidgetOf(const TForm& form) { return static_cast<QtForm&>(form.Native()).Widget(); }

QtForm::QtForm(TForm& form) : window_(std::make_unique<FormWindow>(form)) {}
QtForm::~QtForm() = default;

QWidget* QtForm::Widget() const { return window_.get(); }

std::string QtForm::Caption() const { return window_->windowTitle().toStdString(); }
void QtForm::SetCaption(const std::string& caption) {
  window_->setWindowTitle(QString::fromStdString(caption));
}
Size QtForm::ClientSize() const { return {window_->width(), window_->height()}; }
void QtForm::SetClientSize(Size size) { window_->resize(size.width, size.height); }

Rect QtForm::FrameRect() const {
  const QRect frame = window_->frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}
void QtForm::MoveFrameTo(Point topLeft) { window_->move(topLeft.x, topLeft.y); }

void QtForm::SetAppearance(TColor color, const TFont& font) {
  window_->setFont(ToQFont(font));
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  // The buttons take the form's font but keep the scheme's caption colour.
  palette.setColor(QPalette::WindowText, ToQColor(font.Color));
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
}

void QtForm::SetIcon(const TIcon& icon) { window_->setWindowIcon(ToQIcon(icon)); }

void QtForm::SetTabOrder(const std::vector<NativeControl*>& sequence) {
  std::vector<QWidget*> widgets;
  for (NativeControl* control : sequence)
    widgets.push_back(dynamic_cast<QtControl&>(*control).Widget());
  window_->SetTabOrder(std::move(widgets));
}

// There is no hidden application window to carry the taskbar entry; a tool
// window keeps off the taskbar instead.
void QtForm::KeepOffTaskBar() { window_->setWindowFlag(Qt::Tool, true); }

void QtForm::Show() {
  window_->Shown();
  window_->show();
}

std::unique_ptr<NativeButton> QtForm::CreateButton(std::function<void()> clicked) {
  return std::make_unique<QtButton>(window_.get(), std::move(clicked));
}

std::unique_ptr<NativeMemo> QtForm::CreateMemo() { return std::make_unique<QtMemo>(window_.get()); }

}  // namespace platform
