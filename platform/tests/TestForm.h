/*
 * Gives the widget and line tests a real form to work on. Build makes a TTestForm and has ReadForm
 * fill it from layout text, with Published() tying the layout's names to the class's members.
 * FormTest initialises the application before each test.
 */
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/FormReader.h"
#include "platform/Memo.h"
#include "platform/Published.h"

// A small form class of the tests' own, with a layout that fits it.
class TTestForm : public platform::TForm {
 public:
  platform::TButton* Go = nullptr;
  platform::TMemo* Box = nullptr;
  std::vector<std::string> log;

  void GoClick(platform::TObject* Sender) {
    log.push_back(static_cast<platform::TButton*>(Sender)->Name());
    if (failNext) {
      // Cleared before the throw, so one setting fails one click and the next succeeds.
      failNext = false;
      throw std::runtime_error("the handler failed");
    }
  }
  bool failNext = false;

  std::string_view ClassName() const override { return "TTestForm"; }
  static const platform::PublishedMembers& Published() {
    static const platform::PublishedMembers members{
        .className = "TTestForm",
        .fields = {platform::Field("Go", &TTestForm::Go), platform::Field("Box", &TTestForm::Box)},
        .methods = {platform::Method("GoClick", &TTestForm::GoClick)},
    };
    return members;
  }
};

// Go comes first here but has TabOrder 1, and Box comes second with 0, so order of creation and
// tab order differ. Tests replace parts of this text by searching for exact lines, so its wording
// and indentation matter.
inline constexpr const char* kTestLayout = R"(object TestForm: TTestForm
  Caption = 'Test'
  ClientWidth = 200
  ClientHeight = 100
  object Go: TButton
    Left = 4
    Top = 4
    Width = 60
    Height = 24
    Caption = 'Go'
    TabOrder = 1
    OnClick = GoClick
  end
  object Box: TMemo
    Left = 70
    Top = 0
    Width = 130
    Height = 100
    Lines.Strings = (
      'one'
      'two')
    TabOrder = 0
  end
end
)";

// A test form built from a layout, by default the one above.
inline std::unique_ptr<TTestForm> Build(const std::string& layout = kTestLayout) {
  auto form = std::make_unique<TTestForm>();
  platform::ReadForm(*form, TTestForm::Published(), layout, "TESTFORM");
  return form;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Application->Initialize(); }
};
