// The stored-layout reader on arbitrary text: the text to its tree, and the
// tree to the main window's form, offscreen. Any input may be rejected with
// a LayoutError; none may crash, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Application.h"
#include "platform/FormReader.h"
#include "platform/FormStream.h"
#include "platform/LayoutError.h"
#include "ui/Unit1.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::Application->Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    platform::ParseFormStream(text, "FUZZ");
    TForm1 form;
    platform::ReadForm(form, TForm1::Published(), text, "FUZZ");
  } catch (const platform::LayoutError&) {
  }
  return 0;
}
