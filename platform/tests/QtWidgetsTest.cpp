// The layer's controls as the toolkit sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "TestForm.h"
#include "platform/Form.h"
#include "platform/qt/QtWidgets.h"

namespace {

using Widgets = FormTest;

// Looks at a rendering of the memo instead of asking for a frame style, so the border counts as
// there if its pixels can be seen, whatever draws it. The scroll bar policies are read afterwards
// as plain properties.
TEST_F(Widgets, MemoIsBorderedWrappingEditableWithoutScrollBars) {
  const auto form = Build();
  auto* editor = static_cast<QPlainTextEdit*>(platform::WidgetOf(*form->Box));
  // The border is the memo's own, one pixel all round, in light and dark palettes.
  for (const bool dark : {false, true}) {
    QPalette palette = editor->palette();
    if (dark) {
      palette.setColor(QPalette::Base, QColor(36, 36, 36));
      palette.setColor(QPalette::Text, QColor(230, 230, 230));
      editor->setPalette(palette);
    }
    const QImage image = editor->grab().toImage();
    const QColor base = palette.color(QPalette::Base);
    const int w = image.width(), h = image.height();
    for (const QPoint edge :
         {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)}) {
      // In greys from 0 to 255. The dark base is grey 36, so an edge pixel must be 96 or lighter
      // to be 60 away; nothing darker can be.
      const int contrast = std::abs(qGray(image.pixel(edge)) - qGray(base.rgb()));
      EXPECT_GE(contrast, 60) << (dark ? "dark" : "light") << " at " << edge.x() << "," << edge.y();
    }
  }
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_TRUE(editor->tabChangesFocus());
  EXPECT_FALSE(editor->isReadOnly());
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Widgets, WindowIsSizeableWithSystemMenuAndBothBoxes) {
  const auto form = Build();
  const Qt::WindowFlags flags = platform::WidgetOf(*form)->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
  // 0 by 0 and QWIDGETSIZE_MAX are Qt's values for no limit. A window fixed in size would have its
  // minimum equal to its maximum and fail here.
  EXPECT_EQ(platform::WidgetOf(*form)->minimumSize(), QSize(0, 0));
  EXPECT_EQ(platform::WidgetOf(*form)->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// TabOrder, not the order the layout makes the controls in, decides where Tab goes.
TEST_F(Widgets, TabAndBacktabFollowTabOrder) {
  const auto form = Build();
  platform::WidgetOf(*form->Go)->setFocus();
  // Sends the key to the child the form's window names as focused, then asks again. sendEvent
  // returns after the event is handled, so the answer already shows the move.
  const auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key,
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(platform::WidgetOf(*form)->focusWidget(), &event);
    return platform::WidgetOf(*form)->focusWidget();
  };
  EXPECT_EQ(platform::WidgetOf(*form)->focusWidget(), platform::WidgetOf(*form->Go));
  // Go has TabOrder 1 and Box 0, so Tab from Go goes past the end and wraps round to Box.
  EXPECT_EQ(press(Qt::Key_Tab), platform::WidgetOf(*form->Box));  // from the memo, too
  EXPECT_EQ(press(Qt::Key_Tab), platform::WidgetOf(*form->Go));
  EXPECT_EQ(press(Qt::Key_Backtab), platform::WidgetOf(*form->Box));
}

// toPlainText() puts one line break between paragraphs: three lines give two breaks, and the empty
// middle one shows as two breaks in a row.
TEST_F(Widgets, LinesAreTheEditorsParagraphs) {
  const auto form = Build();
  platform::TStrings& lines = *form->Box->Lines;
  lines.Clear();
  for (const char* line : {"4", "", "5"}) lines.Append(line);
  EXPECT_EQ(static_cast<QPlainTextEdit*>(platform::WidgetOf(*form->Box))->toPlainText(), "4\n\n5");
}

// Why the program could not start is shown in a box, not only on stderr.
TEST_F(Widgets, AStartupFailureIsShownInAMessageBox) {
  QString shown;
  // Set before the call below, since that call does not return while the box is open. The timer
  // fires inside the box's own event loop, where the text is copied and accept() lets the call
  // return.
  QTimer::singleShot(50, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  platform::TApplication::ReportStartupFailure("TFORM1 line 3: unknown class 'TListBox'");
  EXPECT_EQ(shown, "TFORM1 line 3: unknown class 'TListBox'");
}

TEST_F(Widgets, EnterOnAFocusedButtonClicksIt) {
  const auto form = Build();
  // Return is the main key and Enter the one on the keypad, which comes with KeypadModifier.
  // Presses are sent without releases, so each press must click by itself: two keys, two entries
  // in the log.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    QKeyEvent press(QEvent::KeyPress, key,
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QApplication::sendEvent(platform::WidgetOf(*form->Go), &press);
  }
  EXPECT_THAT(form->log, testing::ElementsAre("Go", "Go"));
}

// Undo never shows a list the program did not show; typing stays undoable.
TEST_F(Widgets, TheProgramsLinesLeaveNoUndoSteps) {
  const auto form = Build();
  auto* editor = static_cast<QPlainTextEdit*>(platform::WidgetOf(*form->Box));
  form->Box->Lines->Clear();
  for (const char* line : {"4", "5", "5"}) form->Box->Lines->Append(line);
  EXPECT_FALSE(editor->document()->isUndoAvailable());
  editor->moveCursor(QTextCursor::End);
  editor->insertPlainText("x");
  // The first undo takes back the typed x. The second has nothing left to undo; had appending left
  // steps, it would take away a line.
  editor->undo();
  EXPECT_EQ(editor->toPlainText(), "4\n5\n5");
  editor->undo();
  EXPECT_EQ(editor->toPlainText(), "4\n5\n5");
}

TEST_F(Widgets, FontsAreRequestedByFamilyAndCharacterHeight) {
  // The 16 characters replaced are the memo's TabOrder line; the button's reads TabOrder = 1 and
  // does not match. The line is put back after the font.
  const auto form = Build(std::string(kTestLayout)
                              .replace(std::string(kTestLayout).find("    TabOrder = 0"), 16,
                                       "    Font.Name = 'Courier New'\n    Font.Height = -20\n"
                                       "    ParentFont = False\n    TabOrder = 0"));
  const QFont memo = platform::WidgetOf(*form->Box)->font();
  EXPECT_EQ(memo.family(), "Courier New");
  // A negative Font.Height is the height of the characters in pixels, so -20 asks for 20.
  EXPECT_EQ(memo.pixelSize(), 20);
  // Buttons follow the form's font.
  EXPECT_EQ(platform::WidgetOf(*form->Go)->font().family(),
            platform::WidgetOf(*form)->font().family());
  // On a machine with the set-up's fonts, the metric-compatible substitute answers.
  EXPECT_THAT(QFontInfo(memo).family().toStdString(),
              testing::AnyOf("Liberation Mono", "Courier New"));
}

// A scheme whose window, button and text-box colours all differ, as dark
// window schemes with light text boxes and high-contrast schemes have: every
// control draws in its own pair of roles, so no text is lost on its ground.
TEST_F(Widgets, ColoursFollowEachControlsRolesInAMixedScheme) {
  // The palette belongs to the whole application, so it is put back for the tests that follow.
  const QPalette saved = QApplication::palette();
  QPalette mixed = saved;
  mixed.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  mixed.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
  mixed.setColor(QPalette::Button, QColor(0x30, 0x50, 0x90));
  mixed.setColor(QPalette::ButtonText, QColor(0xFF, 0xFF, 0x00));
  mixed.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
  mixed.setColor(QPalette::Text, QColor(0x10, 0x10, 0x10));
  QApplication::setPalette(mixed);
  std::string layout = kTestLayout;
  layout.replace(layout.find("  ClientWidth"), 13,
                 "  Color = clBtnFace\n  Font.Color = clWindowText\n  ClientWidth");
  layout.replace(layout.find("    Lines.Strings"), 17,
                 "    Font.Color = clWindowText\n    ParentFont = False\n    Lines.Strings");
  const auto form = Build(layout);
  // Copies, taken before the saved palette returns: widgets take up changes of the application's
  // palette, so reading them later could give other colours.
  const QPalette window = platform::WidgetOf(*form)->palette();
  const QPalette button = platform::WidgetOf(*form->Go)->palette();
  const QPalette memo = platform::WidgetOf(*form->Box)->palette();
  QApplication::setPalette(saved);

  EXPECT_EQ(window.color(QPalette::Window), mixed.color(QPalette::Window));
  EXPECT_EQ(window.color(QPalette::WindowText), mixed.color(QPalette::WindowText));
  // The layout gives the form's font clWindowText, yet the button is expected to draw in
  // ButtonText, the role that goes with its own ground.
  EXPECT_EQ(button.color(QPalette::ButtonText), mixed.color(QPalette::ButtonText));
  EXPECT_EQ(button.color(QPalette::Button), mixed.color(QPalette::Button));
  EXPECT_EQ(memo.color(QPalette::Text), mixed.color(QPalette::Text));
  EXPECT_EQ(memo.color(QPalette::Base), mixed.color(QPalette::Base));
  EXPECT_NE(memo.color(QPalette::Text), memo.color(QPalette::Base));
  EXPECT_NE(button.color(QPalette::ButtonText), button.color(QPalette::Button));
  EXPECT_TRUE(platform::WidgetOf(*form)->autoFillBackground());
}

// A failure that escapes a handler during a real click is shown, and the
// program carries on: the next click runs the handler again.
TEST_F(Widgets, AHandlerThatThrowsIsReportedAndTheProgramGoesOn) {
  const auto form = Build();
  form->failNext = true;
  auto* button = static_cast<QPushButton*>(platform::WidgetOf(*form->Go));
  button->click();
  QMessageBox* shown = nullptr;
  // The click has already returned while the box is still up, so the box does not block; it is
  // looked for among the visible top-level windows.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
      shown = box;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), "the handler failed");
  EXPECT_EQ(shown->icon(), QMessageBox::Critical);
  shown->close();
  QApplication::processEvents();
  button->click();
  // GoClick logs before it throws, so the failed click counts too.
  EXPECT_THAT(form->log, testing::ElementsAre("Go", "Go"));
}

}  // namespace
