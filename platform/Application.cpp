#include "platform/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <cctype>
#include <stdexcept>

#include "platform/Manifest.h"
#include "platform/Resources.h"
#include "platform/VersionInfo.h"

namespace platform {

// Never destroyed: the toolkit must not be torn down among the program's
// static objects at exit, after its own.
TApplication* const Application = new TApplication();

// The program reads no command line: the toolkit sees only the program name.
struct TApplication::Toolkit {
  int argc = 1;
  char name[16] = "rounding-probes";
  char* argv[2] = {name, nullptr};
  QApplication application{argc, argv};
};

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (toolkit_) return;
  const auto manifestText = FindResource(ResourceType::Manifest, "1");
  const auto versionText = FindResource(ResourceType::Version, "1");
  if (!manifestText || !versionText)
    throw std::runtime_error("the program's manifest or version block is missing");
  const Manifest manifest = ParseManifest(*manifestText);
  const VersionInfo version = ParseVersionInfo(*versionText);

  toolkit_ = std::make_unique<Toolkit>();
  QApplication::setApplicationName("rounding-probes");
  QApplication::setApplicationVersion(QString::fromStdString(version.productVersion));
  QGuiApplication::setDesktopFileName("org.roundingprobes.RoundingProbes");
  // Without the dependency on the themed controls, controls keep the classic look.
  if (!manifest.UsesVisualStyles()) QApplication::setStyle(QStyleFactory::create("Windows"));
  QApplication::setQuitOnLastWindowClosed(false);
}

std::string TApplication::ResourceName(std::string_view className) {
  std::string name(className);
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
  if (forms_.size() == 1 && !MainFormOnTaskBar)
    forms_.front()->Widget()->setWindowFlag(Qt::Tool, true);
}

TForm* TApplication::MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

void TApplication::DestroyForms() { forms_.clear(); }

void TApplication::Run() {
  TForm* main = MainForm();
  if (main == nullptr) throw std::logic_error("Run needs a main form");
  main->Show();
  QApplication::exec();
}

void TApplication::FormClosed(TForm& form) {
  if (&form == MainForm()) QApplication::quit();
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

std::string TApplication::Title() const { return QApplication::applicationName().toStdString(); }

void TApplication::ShowException(const std::string& message) {
  TForm* main = MainForm();
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(Title()),
                              QString::fromStdString(message), QMessageBox::Ok,
                              main != nullptr ? main->Widget() : nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Window-modal and without a nested loop: the handler has returned already.
  box->open();
}

}  // namespace platform
