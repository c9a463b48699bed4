/*
 * Runs ReadForm on a small layout and checks the form it fills or the LayoutError it throws. The
 * sound layout must yield controls, bound fields and a working event. The refusal tests start from
 * that same text and spoil one spot in it. Names are checked in both directions: an object in the
 * layout needs a published field, and a published field needs an object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "TestForm.h"
#include "platform/FormReader.h"
#include "platform/LayoutError.h"

namespace {

using FormReader = FormTest;

TEST_F(FormReader, CreatesControlsBindsFieldsAndEvents) {
  TTestForm form;
  platform::ReadForm(form, TTestForm::Published(), kTestLayout, "TESTFORM");
  // A null field would crash the checks below, so the test stops here if binding failed.
  ASSERT_NE(form.Go, nullptr);
  ASSERT_NE(form.Box, nullptr);
  EXPECT_EQ(form.Name(), "TestForm");
  EXPECT_EQ(form.Caption(), "Test");
  EXPECT_EQ(form.Go->Caption(), "Go");
  EXPECT_EQ(form.Go->BoundsRect(), (platform::Rect{4, 4, 60, 24}));
  EXPECT_THAT(form.Box->Lines->ToVector(), testing::ElementsAre("one", "two"));
  // The log gets its entry only if the layout's OnClick was bound to the method it names.
  form.Go->Click();
  EXPECT_THAT(form.log, testing::ElementsAre("Go"));
}

std::string Edit(const std::string& from, const std::string& to) {
  std::string layout = kTestLayout;
  const auto at = layout.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return layout.replace(at, from.size(), to);
}

TEST_F(FormReader, RejectsLayoutsThatDoNotFitNamingTheLineAndTheName) {
  const struct {
    const char* what;
    std::string layout;
    const char* message;
  } cases[] = {
      {"unknown class", Edit("Box: TMemo", "Box: TListBox"),
       "TESTFORM line 14: unknown class 'TListBox' for object 'Box'"},
      {"unknown property", Edit("Caption = 'Go'", "Colour = 'Go'"),
       "TESTFORM line 10: TButton has no property 'Colour'"},
      {"unknown nested property", Edit("Caption = 'Go'", "Font.Weight = 3"),
       "TESTFORM line 10: TFont has no property 'Font.Weight'"},
      {"unknown form property", Edit("Caption = 'Test'", "Title = 'Test'"),
       "TESTFORM line 2: TTestForm has no property 'Title'"},
      {"missing field", Edit("object Go: TButton", "object Stop: TButton"),
       "TESTFORM line 5: TTestForm has no published field 'Stop'"},
      {"field without an object", Edit("object Go: TButton", "object Box: TButton"),
       "TESTFORM line 5: field 'Box' of TTestForm is a TMemo, the layout makes a TButton"},
      {"missing method", Edit("OnClick = GoClick", "OnClick = StopClick"),
       "TESTFORM line 12: TTestForm has no published method 'StopClick' for OnClick"},
      {"bad value", Edit("Left = 4", "Left = 'four'"),
       "TESTFORM line 6: bad value for 'Left': expected an integer, found a string"},
      {"bad enumeration", Edit("TabOrder = 0", "TabOrder = 0\n    Align = alLeft"),
       "TESTFORM line 23: bad value for 'Align': 'alLeft' is not one of its values"},
      {"bad set member", Edit("TabOrder = 0", "Anchors = [akLeft, akMiddle]"),
       "TESTFORM line 22: bad value for 'Anchors': 'akMiddle' is not an anchor"},
      {"broken syntax", Edit("Width = 60", "Width 60"),
       "TESTFORM line 8: expected '=' after property name 'Width'"},
      {"wrong root class", Edit("TestForm: TTestForm", "TestForm: TOtherForm"),
       "TESTFORM line 1: the layout is of class 'TOtherForm'"},
      {"icon that is no icon file", Edit("Caption = 'Test'", "Icon.Data = {000001000100}"),
       "TESTFORM line 2: bad value for 'Icon.Data': the icon directory is cut short"},
      {"icon of 16 bits per pixel",
       Edit("Caption = 'Test'", "Icon.Data = {00000100010010100000010010000000000016000000}"),
       "TESTFORM line 2: bad value for 'Icon.Data': the directory gives the 16-pixel image 16 "
       "bits"},
      {"icon image outside the file",
       Edit("Caption = 'Test'", "Icon.Data = {0000010001001010000001002000FF00000016000000}"),
       "TESTFORM line 2: bad value for 'Icon.Data': image 1 lies outside the file"},
      {"coordinate beyond the screen", Edit("Left = 4", "Left = -2147483648"),
       "TESTFORM line 6: bad value for 'Left': -2147483648 is outside -32767..32767"},
      {"size beyond the screen", Edit("Width = 60", "Width = 2147483647"),
       "TESTFORM line 8: bad value for 'Width': 2147483647 is outside 0..32767"},
      {"font height beyond any font", Edit("Caption = 'Go'", "Font.Height = -2147483648"),
       "TESTFORM line 10: bad value for 'Font.Height': -2147483648 is outside -32767..-1"},
      {"client area beyond the screen", Edit("ClientWidth = 200", "ClientWidth = 99999"),
       "TESTFORM line 3: bad value for 'ClientWidth': 99999 is outside 1..32767"},
      {"nested child", Edit("Caption = 'Go'", "object Inner: TButton\n    end"),
       "TESTFORM line 10: TButton 'Go' cannot hold other objects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh form for each case, so nothing set before one refusal carries over to the next.
    TTestForm form;
    try {
      platform::ReadForm(form, TTestForm::Published(), c.layout, "TESTFORM");
      // Reached only when ReadForm returns normally. The failure is recorded without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const platform::LayoutError& error) {
      // Only the start is compared, so a message may go on after the part given in the table.
      EXPECT_THAT(error.what(), testing::StartsWith(c.message));
    }
  }
}

TEST_F(FormReader, ReportsAPublishedFieldTheLayoutLeavesOut) {
  std::string layout = kTestLayout;
  const auto begin = layout.find("  object Box");
  // The search starts at Box and so passes over the end of Go. The 6 is the length of two spaces,
  // 'end' and the newline, so that line is removed whole.
  const auto end = layout.find("  end\n", begin) + 6;
  layout.erase(begin, end - begin);
  TTestForm form;
  try {
    platform::ReadForm(form, TTestForm::Published(), layout, "TESTFORM");
    ADD_FAILURE() << "accepted";
  } catch (const platform::LayoutError& error) {
    EXPECT_STREQ(error.what(),
                 "TESTFORM line 1: published field 'Box' of TTestForm has no object in the layout");
  }
}

}  // namespace
