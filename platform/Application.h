#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/FormReader.h"
#include "platform/Native.h"
#include "platform/Published.h"

namespace platform {

// The application object: it owns the forms, runs the event loop, and
// reports a failure that escapes an event handler instead of dying of it.
class TApplication {
 public:
  TApplication();
  ~TApplication();

  // Reads the manifest, checks the version block is there, and starts the
  // toolkit; a second call does nothing.
  void Initialize();

  // True: the main window carries the taskbar entry. False: it keeps off the
  // taskbar.
  bool MainFormOnTaskBar = false;

  // Builds a FormClass from the layout resource named after the class in
  // upper case; the first form created becomes the main form.
  template <class FormClass>
  void CreateForm(FormClass*& reference) {
    auto form = std::make_unique<FormClass>();
    const std::string resource = ResourceName(FormClass::Published().className);
    ReadForm(*form, FormClass::Published(), LayoutResource(resource), resource);
    reference = form.get();
    AdoptForm(std::move(form));
  }

  // Shows the main form and runs the event loop until the main form closes.
  void Run();

  TForm* MainForm() const;
  // Destroys every form; tests use it to start afresh.
  void DestroyForms();

  // Why the program could not start, told where the user sees it: on the
  // standard error stream, and in a message box where there is no console.
  static void ReportStartupFailure(const std::string& message);

  // Runs fn; a failure it throws is shown in a message box.
  void Dispatch(const std::function<void()>& fn);
  void ShowException(const std::string& message);

  std::string Title() const { return "rounding-probes"; }
  void FormClosed(TForm& form);

  // The started toolkit; throws std::logic_error before Initialize.
  NativeToolkit& Toolkit() const;

 private:
  static std::string ResourceName(std::string_view className);
  static std::string_view LayoutResource(const std::string& name);
  void AdoptForm(std::unique_ptr<TForm> form);

  std::unique_ptr<NativeToolkit> toolkit_;
  std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication* const Application;

}  // namespace platform
