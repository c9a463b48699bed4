#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

#include "platform/Control.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtNative.h"
#include "platform/qt/QtWidgets.h"

namespace platform {
namespace {

Rect BoundsOf(const QWidget& widget) {
  return {widget.x(), widget.y(), widget.width(), widget.height()};
}

void SetBoundsOf(QWidget& widget, Rect bounds) {
  widget.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void SetFontOf(QWidget& widget, const TFont& font) {
  widget.setFont(ToQFont(font));
  SetTextColour(widget, font.Color);
}

// A text box with a border of its own: the style's frame loses three sides
// at 125 % and 150 %, and nearly vanishes in a dark palette. This one stays
// whole at fractional scale factors, in a colour between the text and the
// base, which shows in light and dark palettes alike.
class BorderedTextEdit final : public QPlainTextEdit {
 public:
  explicit BorderedTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(1, 1, 1, 1);
  }

  static QColor BorderColour(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text), base = palette.color(QPalette::Base);
    const auto mix = [](int a, int b) { return (2 * a + 3 * b) / 5; };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                  mix(text.blue(), base.blue()));
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint) {
      // The band outside the viewport, one logical pixel wide: at any scale
      // factor of 1 or more it holds the centre of at least one device
      // pixel on each side, so no side is lost to rounding.
      QPainter painter(this);
      const QColor border = BorderColour(palette());
      painter.fillRect(QRectF(0, 0, width(), 1), border);
      painter.fillRect(QRectF(0, height() - 1, width(), 1), border);
      painter.fillRect(QRectF(0, 0, 1, height()), border);
      painter.fillRect(QRectF(width() - 1, 0, 1, height()), border);
    }
    return handled;
  }
};

// Enter on a focused push button clicks it, as Space does.
class PushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

QWidget* WidgetOf(const TControl& control) {
  return dynamic_cast<const QtControl&>(control.Native()).Widget();
}

QtButton::QtButton(QWidget* parent, std::function<void()> clicked)
    : button_(new PushButton(parent)) {
  button_->setAutoDefault(false);
  QObject::connect(button_, &QPushButton::clicked, std::move(clicked));
}
QtButton::~QtButton() { delete button_; }
QWidget* QtButton::Widget() const { return button_; }
Rect QtButton::Bounds() const { return BoundsOf(*button_); }
void QtButton::SetBounds(Rect bounds) { SetBoundsOf(*button_, bounds); }
void QtButton::SetFont(const TFont& font) { SetFontOf(*button_, font); }
std::string QtButton::Caption() const { return button_->text().toStdString(); }
void QtButton::SetCaption(const std::string& caption) {
  button_->setText(QString::fromStdString(caption));
}

QtMemo::QtMemo(QWidget* parent) : editor_(new BorderedTextEdit(parent)) {
  editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor_->setTabChangesFocus(true);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setReadOnly(false);
  // Once the user has typed, the document says what the lines are.
  QObject::connect(editor_->document(), &QTextDocument::contentsChanged,
                   [this] { lines_.Changed(editor_->document()->isEmpty()); });
}
QtMemo::~QtMemo() { delete editor_; }
QWidget* QtMemo::Widget() const { return editor_; }
Rect QtMemo::Bounds() const { return BoundsOf(*editor_); }
void QtMemo::SetBounds(Rect bounds) { SetBoundsOf(*editor_, bounds); }
void QtMemo::SetFont(const TFont& font) { SetFontOf(*editor_, font); }

// The document's paragraphs; its raw text keeps the user's characters as typed.
std::vector<std::string> QtMemo::Lines() const {
  return lines_.Of(editor_->document()->toRawText().toStdString(), "\u2029");
}

void QtMemo::SetAccessibleName(const std::string& name) {
  editor_->setAccessibleName(QString::fromStdString(name));
}

void QtMemo::Clear() {
  editor_->clear();
  lines_.Cleared();
}

// What the program writes leaves no undo step; what the user types after it does.
void QtMemo::Append(const std::string& line) {
  QTextDocument* document = editor_->document();
  const std::optional<std::string> added = lines_.ToAppend(document->isEmpty(), line, "\n");
  if (!added) return;
  document->setUndoRedoEnabled(false);
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  end.insertText(QString::fromStdString(*added));
  document->setUndoRedoEnabled(true);
  editor_->moveCursor(QTextCursor::End);
  editor_->ensureCursorVisible();
}

}  // namespace platform
