#include <QAccessible>
#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Manifest.h"
#include "platform/VersionInfo.h"
#include "platform/qt/QtNative.h"

namespace platform {
namespace {

Rect ToRect(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

class QtToolkit final : public NativeToolkit {
 public:
  QtToolkit(const Manifest& manifest, const VersionInfo& version) {
    QApplication::setApplicationName("rounding-probes");
    QApplication::setApplicationVersion(QString::fromStdString(version.productVersion));
    QGuiApplication::setDesktopFileName("org.roundingprobes.RoundingProbes");
    // Without the dependency on the themed controls, controls keep the classic look.
    if (!manifest.UsesVisualStyles()) QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(AccessibleForm);
  }

  std::unique_ptr<NativeForm> CreateForm(TForm& form) override {
    return std::make_unique<QtForm>(form);
  }

  ScreenGeometry Screens() const override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {ToRect(screen->geometry()), ToRect(screen->virtualGeometry())};
  }

  void Run() override { QApplication::exec(); }
  void Quit() override { QApplication::quit(); }

  void ShowError(const std::string& title, const std::string& message, NativeForm* owner) override {
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(title),
                                QString::fromStdString(message), QMessageBox::Ok,
                                owner != nullptr ? static_cast<QtForm*>(owner)->Widget() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal and without a nested loop: the handler has returned already.
    box->open();
  }

 private:
  // The program reads no command line: the toolkit sees only the program name.
  int argc_ = 1;
  char name_[16] = "rounding-probes";
  char* argv_[2] = {name_, nullptr};
  QApplication application_{argc_, argv_};
};

}  // namespace

namespace {

// While the toolkit connects to the display, its messages are held back: when
// it cannot connect it says so in several lines and then aborts. The program
// says it in one line instead, with the toolkit's reason, and exits 1. The
// reason is the first word of a platform plugin that was tried (the display
// it could not reach) rather than of the search for plugins, which falls back
// from one to the next.
struct HeldMessage {
  std::string category;
  std::string text;
};
std::vector<HeldMessage> heldBack;

void HoldBackWhileConnecting(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
  if (type != QtFatalMsg) {
    heldBack.push_back({context.category != nullptr ? context.category : "", text.toStdString()});
    return;
  }
  const HeldMessage* reason = heldBack.empty() ? nullptr : &heldBack.front();
  for (const HeldMessage& held : heldBack)
    if (held.category != "qt.qpa.plugin") {
      reason = &held;
      break;
    }
  std::string why = reason != nullptr ? reason->text : text.toStdString();
  while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back()))) why.pop_back();
  std::fprintf(stderr, "rounding-probes: cannot open a window: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<NativeToolkit> StartToolkit(const Manifest& manifest, const VersionInfo& version) {
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
    throw std::runtime_error("cannot open a window: no display; set DISPLAY or WAYLAND_DISPLAY");
  const QtMessageHandler previous = qInstallMessageHandler(HoldBackWhileConnecting);
  auto toolkit = std::make_unique<QtToolkit>(manifest, version);
  qInstallMessageHandler(previous);
  // Connected after all: what the toolkit said on the way is said now.
  for (const HeldMessage& message : heldBack)
    qWarning().noquote() << QString::fromStdString(message.text);
  heldBack.clear();
  return toolkit;
}

// On the error stream for a terminal, and in a message box for someone who
// started the program from a launcher, where the toolkit has a display.
void ShowStartupFailure(const std::string& message) {
  std::fprintf(stderr, "rounding-probes: %s\n", message.c_str());
  if (QApplication::instance() != nullptr)
    QMessageBox::critical(nullptr, "rounding-probes", QString::fromStdString(message));
}

}  // namespace platform
