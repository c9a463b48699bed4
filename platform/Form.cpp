#include "platform/Form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/Application.h"
#include "platform/Placement.h"
#include "platform/PropertyValue.h"

namespace platform {

// The toolkit window behind a form, passing its events on to the form.
class FormWindow final : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    form_.ClientResized();
    form_.FrameChanged();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    form_.FrameChanged();
  }
  // Tab and Backtab follow TabOrder, whatever order the controls were made in.
  bool focusNextPrevChild(bool next) override {
    const std::vector<TControl*> sequence = form_.TabSequence();
    if (sequence.empty()) return QWidget::focusNextPrevChild(next);
    const QWidget* current = focusWidget();
    std::size_t at = sequence.size();
    for (std::size_t i = 0; i < sequence.size(); ++i)
      if (sequence[i]->Widget() == current || sequence[i]->Widget()->isAncestorOf(current)) at = i;
    const std::size_t count = sequence.size();
    const std::size_t target = at == count ? (next ? 0 : count - 1)
                               : next      ? (at + 1) % count
                                           : (at + count - 1) % count;
    sequence[target]->Widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) Application->FormClosed(form_);
  }

 private:
  TForm& form_;
};

TForm::TForm() : window_(std::make_unique<FormWindow>(*this)) {
  window_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

// Controls first: their widgets are children of the window.
TForm::~TForm() { controls_.clear(); }

QWidget* TForm::Widget() const { return window_.get(); }

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }
int TForm::ClientWidth() const { return window_->width(); }
int TForm::ClientHeight() const { return window_->height(); }
// A hidden window gets its resize event only when shown; realign now.
void TForm::SetClientSize(Size size) {
  window_->resize(size.width, size.height);
  ClientResized();
}

Rect TForm::FrameRect() const {
  const QRect frame = window_->frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void TForm::InsertControl(std::unique_ptr<TControl> control) {
  controls_.push_back(std::move(control));
}

std::vector<TControl*> TForm::TabSequence() const {
  std::vector<TControl*> sequence;
  for (const auto& control : controls_) sequence.push_back(control.get());
  std::stable_sort(sequence.begin(), sequence.end(), [](const TControl* a, const TControl* b) {
    return a->TabOrder() < b->TabOrder();
  });
  return sequence;
}

void TForm::SetProperty(const PropertyValue& value, const EventBinder&) {
  const std::string& name = value.Name();
  if (name == "Left") {
    design_.x = value.Integer();
  } else if (name == "Top") {
    design_.y = value.Integer();
  } else if (name == "ClientWidth" || name == "ClientHeight") {
    const int extent = value.Integer();
    if (extent <= 0) value.Reject("a client area needs a positive size");
    if (name == "ClientWidth") {
      window_->resize(extent, window_->height());
    } else {
      window_->resize(window_->width(), extent);
    }
  } else if (name == "Caption") {
    window_->setWindowTitle(QString::fromStdString(value.String()));
  } else if (name == "Color") {
    color_ = ReadColor(value);
  } else if (name.starts_with("Font.")) {
    font_.SetProperty(value.Nested(name.substr(5)));
  } else if (name == "Position") {
    static constexpr std::pair<const char*, TPosition> kNames[] = {
        {"poDesigned", TPosition::poDesigned},
        {"poMainFormCenter", TPosition::poMainFormCenter},
    };
    position_ = value.OneOf(kNames);
  } else if (name == "PixelsPerInch") {
    // Sizes are logical pixels, which the toolkit scales to the screen.
    if (value.Integer() != 96) value.Reject("layouts are read at 96 pixels per inch only");
    pixelsPerInch_ = 96;
  } else if (name == "TextHeight") {
    textHeight_ = value.Integer();
    if (textHeight_ <= 0) value.Reject("a text height must be positive");
  } else if (name == "OldCreateOrder") {
    oldCreateOrder_ = value.Boolean();
  } else if (name.starts_with("Icon.")) {
    icon_.SetProperty(value.Nested(name.substr(5)));
  } else {
    value.Unknown(ClassName());
  }
}

void TForm::Loaded() {
  window_->setFont(font_.ToQFont());
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, ToQColor(color_));
  palette.setColor(QPalette::WindowText, ToQColor(font_.Color));
  palette.setColor(QPalette::ButtonText, ToQColor(font_.Color));
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
  if (!icon_.Empty()) window_->setWindowIcon(icon_.ToQIcon());

  for (const auto& control : controls_) control->Loaded({ClientWidth(), ClientHeight()});
  loaded_ = true;
}

void TForm::ClientResized() {
  if (!loaded_) return;
  for (const auto& control : controls_) control->Realign({ClientWidth(), ClientHeight()});
}

void TForm::Show() {
  if (!placed_) {
    PlaceOnScreen();
    placed_ = true;
  }
  window_->show();
}


void TForm::PlaceOnScreen() {
  if (position_ == TPosition::poDesigned) {
    window_->move(design_.x, design_.y);
    return;
  }
  const TForm* main = Application->MainForm();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect virtualDesktop = screen->virtualGeometry();
  Rect around;
  if (main != nullptr && main != this) {
    around = main->FrameRect();
  } else {
    const QRect geometry = screen->geometry();
    around = {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
  }
  const QRect frame = window_->frameGeometry();
  const Point place = CentredPlacement(
      {frame.width(), frame.height()}, around,
      {virtualDesktop.x(), virtualDesktop.y(), virtualDesktop.width(), virtualDesktop.height()});
  window_->move(place.x, place.y);
}

// The window manager adds its frame only after the window is shown; centring
// on the bare client area would leave the window low by half the title bar.
// Once the frame is first known, place the window again, frame included.
void TForm::FrameChanged() {
  if (!placed_ || frameKnown_ || !window_->isVisible()) return;
  const QWindow* handle = window_->windowHandle();
  if (handle == nullptr || handle->frameMargins().isNull()) return;
  frameKnown_ = true;
  PlaceOnScreen();
}

}  // namespace platform
