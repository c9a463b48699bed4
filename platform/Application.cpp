/*
 * Holds the program's forms and its toolkit, and carries control from startup through the event
 * loop to shutdown. Initialize has to succeed before Run, FormClosed on the main form or
 * ShowException, because they reach the toolkit through Toolkit(), which throws until then. The
 * order of forms_ matters: its first entry is the main form, whose closing ends the loop.
 */
#include "platform/Application.h"

#include <cctype>
#include <stdexcept>

#include "platform/Manifest.h"
#include "platform/Resources.h"
#include "platform/VersionInfo.h"

namespace platform {

// Never destroyed: the toolkit must not be torn down among the program's
// static objects at exit, after its own.
TApplication* const Application = new TApplication();

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (toolkit_) return;
  const auto manifestText = FindResource(ResourceType::Manifest, "1");
  const auto versionBlock = FindResource(ResourceType::Version, "1");
  // Checked before toolkit_ is set, so after a failure a later call tries again.
  if (!manifestText || !versionBlock)
    throw std::runtime_error("the program's manifest or version block is missing");
  toolkit_ = StartToolkit(ParseManifest(*manifestText), ParseVersionInfo(*versionBlock));
}

NativeToolkit& TApplication::Toolkit() const {
  if (!toolkit_) throw std::logic_error("the application is not initialised");
  return *toolkit_;
}

std::string TApplication::ResourceName(std::string_view className) {
  std::string name(className);
  // The cast matters: std::toupper is undefined for a negative char other than EOF.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string_view TApplication::LayoutResource(const std::string& name) {
  const auto layout = FindResource(ResourceType::RCData, name);
  if (!layout) throw std::runtime_error("no layout resource '" + name + "'");
  return *layout;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  forms_.push_back(std::move(form));
  // Only the first form is tested, so MainFormOnTaskBar must be set before that form is created.
  if (forms_.size() == 1 && !MainFormOnTaskBar) forms_.front()->Native().KeepOffTaskBar();
}

TForm* TApplication::MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

void TApplication::DestroyForms() { forms_.clear(); }

void TApplication::Run() {
  TForm* main = MainForm();
  if (main == nullptr) throw std::logic_error("Run needs a main form");
  main->Show();
  Toolkit().Run();
}

void TApplication::FormClosed(TForm& form) {
  if (&form == MainForm()) Toolkit().Quit();
}

void TApplication::Dispatch(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& failure) {
    ShowException(failure.what());
  } catch (...) {
    ShowException("an unknown failure");
  }
}

void TApplication::ReportStartupFailure(const std::string& message) { ShowStartupFailure(message); }

void TApplication::ShowException(const std::string& message) {
  // Before a form is adopted there is no main form, and the message gets no parent window.
  TForm* main = MainForm();
  Toolkit().ShowError(Title(), message, main != nullptr ? &main->Native() : nullptr);
}

}  // namespace platform
