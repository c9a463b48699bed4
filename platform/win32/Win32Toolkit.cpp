#include <cstdio>
#include <stdexcept>

#include "platform/Manifest.h"
#include "platform/win32/Win32Native.h"
#include "platform/win32/Win32Text.h"

namespace platform {
namespace {

class Win32Toolkit final : public NativeToolkit {
 public:
  // Visual styles come from the manifest among the resources; the common
  // controls only need to be loaded.
  Win32Toolkit() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&controls))
      throw std::runtime_error("the system's common controls could not be loaded");
    Win32Form::RegisterWindowClass();
  }

  std::unique_ptr<NativeForm> CreateForm(TForm& form) override {
    return std::make_unique<Win32Form>(form);
  }

  ScreenGeometry Screens() const override {
    return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
            {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
             GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)}};
  }

  // The dialog manager gives the forms Tab, Shift+Tab, Space and arrow keys;
  // Enter on a focused button clicks it, as Space does.
  void Run() override {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      const HWND form = GetAncestor(message.hwnd, GA_ROOT);
      if (Win32Form::IsForm(form)) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
            IsFocusedButton(message.hwnd)) {
          SendMessageW(message.hwnd, BM_CLICK, 0, 0);
          continue;
        }
        if (IsDialogMessageW(form, &message)) continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  void Quit() override { PostQuitMessage(0); }

  // Modal over the owner; the program goes on once it is dismissed.
  void ShowError(const std::string& title, const std::string& message, NativeForm* owner) override {
    MessageBoxW(owner != nullptr ? static_cast<Win32Form*>(owner)->Window() : nullptr,
                Widen(message).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
  }

 private:
  static bool IsFocusedButton(HWND window) {
    return window == GetFocus() &&
           dynamic_cast<const Win32Button*>(Win32Control::Of(window)) != nullptr;
  }
};

}  // namespace

// The system reads the manifest and the version block from the resources itself.
std::unique_ptr<NativeToolkit> StartToolkit(const Manifest&, const VersionInfo&) {
  return std::make_unique<Win32Toolkit>();
}

// There is no console to read: the message box is what the user sees.
void ShowStartupFailure(const std::string& message) {
  std::fprintf(stderr, "rounding-probes: %s\n", message.c_str());
  MessageBoxW(nullptr, Widen(message).c_str(), L"rounding-probes", MB_OK | MB_ICONERROR);
}

}  // namespace platform
