#pragma once

#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Memo.h"
#include "platform/Published.h"

// The main window: two buttons, each filling the text box with the lines of
// its probe sequence.
class TForm1 : public platform::TForm {
 public:
  platform::TButton* Button1 = nullptr;
  platform::TMemo* Memo1 = nullptr;
  platform::TButton* Button2 = nullptr;

  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);

  std::string_view ClassName() const override { return Published().className; }
  static const platform::PublishedMembers& Published();
};

extern TForm1* Form1;
