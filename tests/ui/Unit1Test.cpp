// The main window as built from its stored layout, through our layer only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "numeric/Startup.h"
#include "platform/Application.h"
#include "ui/Unit1.h"

namespace {

using namespace platform;
using testing::ElementsAre;

// Builds the form afresh for each test and takes it down again, so that no clicks, typed lines or
// sizes carry over from one test to the next.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before the form exists, so the arithmetic behind a click finds its context in place.
    numeric::EstablishArithmeticContext();
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
  }
  void TearDown() override {
    Application->DestroyForms();
    // The global would otherwise still point at the form of the test that has just ended.
    Form1 = nullptr;
    numeric::PlatformEngine().Reset();
  }
  static std::vector<std::string> Lines() { return Form1->Memo1->Lines->ToVector(); }
};

TEST_F(MainWindow, FormRowOfTheLayout) {
  // An ASSERT, since everything after it dereferences Form1.
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Form1->Name(), "Form1");
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(Form1->ClientWidth(), 284);
  EXPECT_EQ(Form1->ClientHeight(), 152);
  EXPECT_EQ(Form1->DesignPosition(), (Point{501, 302}));
  EXPECT_EQ(Form1->Color(), TColor::clBtnFace);
  EXPECT_EQ(Form1->Font().Name, "Tahoma");
  EXPECT_EQ(Form1->Font().Height, -11);
  EXPECT_EQ(Form1->Font().Charset, TFontCharset::DEFAULT_CHARSET);
  EXPECT_EQ(Form1->Font().Color, TColor::clWindowText);
  EXPECT_EQ(Form1->Font().Style, 0);
  EXPECT_EQ(Form1->Position(), TPosition::poMainFormCenter);
  EXPECT_EQ(Form1->PixelsPerInch(), 96);
  EXPECT_EQ(Form1->TextHeight(), 13);
  EXPECT_FALSE(Form1->OldCreateOrder());
  // ElementsAre checks the order and the number of the sizes as well as their values.
  EXPECT_THAT(Form1->Icon().Sizes(),
              ElementsAre(Size{16, 16}, Size{24, 24}, Size{32, 32}, Size{48, 48}, Size{256, 256}));
  // Four 32-bit bitmaps and one PNG, as the layout requires (the reader
  // checks that the PNG is 8-bit RGBA and the directory says 32 bits).
  std::vector<IconImage::Format> formats;
  for (const IconImage& image : Form1->Icon().Images()) formats.push_back(image.format);
  using F = IconImage::Format;
  EXPECT_THAT(formats, ElementsAre(F::Bitmap32, F::Bitmap32, F::Bitmap32, F::Bitmap32, F::Png));
}

TEST_F(MainWindow, ControlRowsOfTheLayoutInStreamOrder) {
  const auto& controls = Form1->Controls();
  // Must hold before the indexing below, which reads elements 0 to 2.
  ASSERT_EQ(controls.size(), 3U);
  EXPECT_EQ(controls[0].get(), Form1->Button1);
  EXPECT_EQ(controls[1].get(), Form1->Memo1);
  EXPECT_EQ(controls[2].get(), Form1->Button2);

  // The caption serves three times: as the expected name, as the expected caption and as the trace
  // that tells which button failed.
  const struct {
    TButton* button;
    const char* caption;
    Rect bounds;
    int tabOrder;
  } buttons[] = {{Form1->Button1, "Button1", {8, 8, 75, 25}, 0},
                 {Form1->Button2, "Button2", {8, 34, 75, 25}, 2}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(b.button->Name(), b.caption);
    EXPECT_EQ(b.button->Caption(), b.caption);
    EXPECT_EQ(b.button->BoundsRect(), b.bounds);
    EXPECT_EQ(b.button->TabOrder(), b.tabOrder);
    EXPECT_TRUE(b.button->ParentFont());
    // Shows only that some handler is attached; the click tests show that it is the right one.
    EXPECT_TRUE(static_cast<bool>(b.button->OnClick));
  }

  const TMemo& memo = *Form1->Memo1;
  // The memo fills what the buttons leave: 90 + 194 is the client width of 284, and 152 is the
  // full client height.
  EXPECT_EQ(memo.BoundsRect(), (Rect{90, 0, 194, 152}));
  EXPECT_EQ(memo.Align(), TAlign::alRight);
  EXPECT_EQ(memo.Anchors(), akLeft | akTop | akRight | akBottom);
  EXPECT_EQ(memo.Font().Name, "Courier New");
  EXPECT_EQ(memo.Font().Height, -20);
  EXPECT_EQ(memo.Font().Charset, TFontCharset::ANSI_CHARSET);
  EXPECT_EQ(memo.Font().Color, TColor::clWindowText);
  EXPECT_EQ(memo.Font().Style, 0);
  // Its font differs from the form's Tahoma at -11, so it must not follow the parent as the
  // buttons do.
  EXPECT_FALSE(memo.ParentFont());
  EXPECT_EQ(memo.TabOrder(), 1);
}

TEST_F(MainWindow, StartsWithTheSingleLineMemo1AndTabsButtonMemoButton) {
  EXPECT_THAT(Lines(), ElementsAre("Memo1"));
  EXPECT_THAT(Form1->TabSequence(), ElementsAre(Form1->Button1, Form1->Memo1, Form1->Button2));
}

TEST_F(MainWindow, TheMemoFollowsTheWindowsWidthAndHeight) {
  // The window grows by 100, and so does the memo, from 194 to 294. Its left edge stays at 90
  // although it is aligned to the right, and the buttons do not move.
  Form1->SetClientSize({384, 152});
  EXPECT_EQ(Form1->Memo1->BoundsRect(), (Rect{90, 0, 294, 152}));
  EXPECT_EQ(Form1->Button1->BoundsRect(), (Rect{8, 8, 75, 25}));
  EXPECT_EQ(Form1->Button2->BoundsRect(), (Rect{8, 34, 75, 25}));
  // Now narrower and taller at once, starting from the size just set: 300 - 90 leaves a width of
  // 210, and the height follows to 200.
  Form1->SetClientSize({300, 200});
  EXPECT_EQ(Form1->Memo1->BoundsRect(), (Rect{90, 0, 210, 200}));
}

TEST_F(MainWindow, EachClickReplacesTheLinesWithItsSequence) {
  Form1->Button1->Click();
  EXPECT_THAT(Lines(), ElementsAre("4", "5", "5", "5", "5"));
  // Going from five lines to two shows that old lines are removed, not just overwritten from the
  // top.
  Form1->Button2->Click();
  EXPECT_THAT(Lines(), ElementsAre("4", "5"));
  Form1->Button1->Click();
  EXPECT_THAT(Lines(), ElementsAre("4", "5", "5", "5", "5"));
}

TEST_F(MainWindow, TheNextClickDiscardsWhatWasTyped) {
  Form1->Button2->Click();
  // The memo now holds three lines, "4", "5" and this one, put there without going through a
  // button.
  Form1->Memo1->Lines->Append("typed by hand");
  Form1->Button2->Click();
  EXPECT_THAT(Lines(), ElementsAre("4", "5"));
}

// Run under the sanitizer build, leak checking covers these at exit.
TEST_F(MainWindow, AThousandClicksLeaveTheSameLines) {
  // Button2 comes last in each round, so its two lines must remain. If clicks only appended, there
  // would be 500 * (5 + 2) = 3500 lines after the initial "Memo1".
  for (int i = 0; i < 500; ++i) {
    Form1->Button1->Click();
    Form1->Button2->Click();
  }
  EXPECT_THAT(Lines(), ElementsAre("4", "5"));
}

}  // namespace
