#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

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

QtMemo::QtMemo(QWidget* parent) : editor_(new QPlainTextEdit(parent)) {
  editor_->setFrameShape(QFrame::StyledPanel);
  editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor_->setTabChangesFocus(true);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setReadOnly(false);
  // Once the user has typed, the document says what the lines are.
  QObject::connect(editor_->document(), &QTextDocument::contentsChanged, [this] {
    if (!editor_->document()->isEmpty()) oneEmptyLine_ = false;
  });
}
QtMemo::~QtMemo() { delete editor_; }
QWidget* QtMemo::Widget() const { return editor_; }
Rect QtMemo::Bounds() const { return BoundsOf(*editor_); }
void QtMemo::SetBounds(Rect bounds) { SetBoundsOf(*editor_, bounds); }
void QtMemo::SetFont(const TFont& font) { SetFontOf(*editor_, font); }

std::vector<std::string> QtMemo::Lines() const {
  std::vector<std::string> lines;
  const QTextDocument* document = editor_->document();
  if (document->isEmpty()) {
    if (oneEmptyLine_) lines.emplace_back();
    return lines;
  }
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    lines.push_back(block.text().toStdString());
  return lines;
}

void QtMemo::Clear() {
  editor_->clear();
  oneEmptyLine_ = false;
}

// What the program writes leaves no undo step; what the user types after it does.
void QtMemo::Append(const std::string& line) {
  QTextDocument* document = editor_->document();
  document->setUndoRedoEnabled(false);
  if (document->isEmpty() && !oneEmptyLine_ && line.empty()) {
    oneEmptyLine_ = true;  // the document cannot tell one empty line from none
  } else if (document->isEmpty()) {
    // appendPlainText would keep the empty first line of a cleared memo.
    const std::string text = (oneEmptyLine_ ? "\n" : "") + line;
    oneEmptyLine_ = false;
    editor_->setPlainText(QString::fromStdString(text));
    editor_->moveCursor(QTextCursor::End);
    editor_->ensureCursorVisible();
  } else {
    editor_->appendPlainText(QString::fromStdString(line));
  }
  document->setUndoRedoEnabled(true);
}

}  // namespace platform
