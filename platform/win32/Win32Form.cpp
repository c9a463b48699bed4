#include <stdexcept>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Native.h"
#include "platform/win32/Win32Text.h"

namespace platform {
namespace {

constexpr wchar_t kFormClass[] = L"RoundingProbesForm";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = WS_EX_CONTROLPARENT;
ATOM formClass = 0;
// Posted to a form when one of its controls got the focus.
constexpr UINT kFocusSettled = WM_APP + 1;

}  // namespace

HWND WindowOf(const TForm& form) { return static_cast<Win32Form&>(form.Native()).Window(); }

void Win32Form::RegisterWindowClass() {
  if (formClass != 0) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = kFormClass;
  formClass = RegisterClassExW(&windowClass);
  if (formClass == 0) throw std::runtime_error("the system refused the window class of forms");
}

bool Win32Form::IsForm(HWND window) {
  return window != nullptr && formClass != 0 && GetClassWord(window, GCW_ATOM) == formClass;
}

Win32Form::Win32Form(TForm& form) : form_(form) {
  window_ = CreateWindowExW(kExtendedStyle, kFormClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw std::runtime_error("the system refused to create a window");
}

Win32Form* Win32Form::Of(HWND window) {
  if (!IsForm(window)) return nullptr;
  return reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Closing destroys the window already; otherwise it goes with its form.
Win32Form::~Win32Form() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (owner_ != nullptr) DestroyWindow(owner_);
}

std::string Win32Form::Caption() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void Win32Form::SetCaption(const std::string& caption) {
  SetWindowTextW(window_, Widen(caption).c_str());
}

Size Win32Form::ClientSize() const {
  RECT client{};
  GetClientRect(window_, &client);
  return {ToLogical(client.right), ToLogical(client.bottom)};
}

// The whole window's size for that client area, frame and caption included.
void Win32Form::SetClientSize(Size size) {
  RECT rect{0, 0, ToDevice(size.width), ToDevice(size.height)};
  AdjustWindowRectEx(&rect, kStyle, FALSE, kExtendedStyle);
  SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Win32Form::FrameRect() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Win32Form::MoveFrameTo(Point topLeft) {
  SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::SetAppearance(TColor color, const TFont& font) {
  colour_ = color;
  OwnedFont created = CreateFontFor(font);
  // The controls take the form's font unless they are given one of their own
  // later; the old font is released only once none of them draws with it.
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(created.Get()), TRUE);
  font_ = std::move(created);
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32Form::SetIcon(const TIcon& icon) {
  bigIcon_ = CreateIconFor(icon, GetSystemMetrics(SM_CXICON));
  smallIcon_ = CreateIconFor(icon, GetSystemMetrics(SM_CXSMICON));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

// The dialog manager visits the controls in their z-order, top first.
void Win32Form::SetTabOrder(const std::vector<NativeControl*>& sequence) {
  tabs_.clear();
  HWND previous = HWND_TOP;
  for (NativeControl* control : sequence) {
    HWND child = dynamic_cast<Win32Control&>(*control).Window();
    SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tabs_.push_back(child);
    previous = child;
  }
}

// An owned window has no taskbar button; the owner is never shown.
void Win32Form::KeepOffTaskBar() {
  if (owner_ != nullptr) return;
  owner_ = CreateWindowExW(0, kFormClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (owner_ != nullptr)
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
}

void Win32Form::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  RestoreFocus();
}

// The control that had the focus last, as a dialog does; the first at the start.
void Win32Form::RestoreFocus() const {
  if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(window_, lastFocus_)) {
    SetFocus(lastFocus_);
  } else if (!tabs_.empty()) {
    SetFocus(tabs_.front());
  }
}

void Win32Form::ControlFocused(HWND control) {
  lastFocus_ = control;
  // The dialog manager sets the buttons' looks itself once the focus has
  // moved; the look is settled after it has done so.
  PostMessageW(window_, kFocusSettled, 0, 0);
}

// The focused button is the one Enter would click, and looks it; the others
// lose that look, also when the mouse moved the focus past the dialog manager.
void Win32Form::ShowDefaultButton() const {
  const HWND focus = GetFocus();
  for (HWND tab : tabs_)
    if (dynamic_cast<const Win32Button*>(Win32Control::Of(tab)) != nullptr)
      SendMessageW(tab, BM_SETSTYLE, tab == focus ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

std::unique_ptr<NativeButton> Win32Form::CreateButton(std::function<void()> clicked) {
  return std::make_unique<Win32Button>(window_, nextId_++, std::move(clicked));
}

std::unique_ptr<NativeMemo> Win32Form::CreateMemo() {
  return std::make_unique<Win32Memo>(window_, nextId_++);
}

LRESULT CALLBACK Win32Form::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr || form->window_ == nullptr) return DefWindowProcW(window, message, w, l);
  // A failure must not unwind through the system's frames: report it and go on.
  try {
    return form->Handle(message, w, l);
  } catch (const std::exception& failure) {
    Application->ShowException(failure.what());
  } catch (...) {
    Application->ShowException("an unknown failure");
  }
  return 0;
}

LRESULT Win32Form::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      form_.ClientResized();
      // Restored while it stayed active: no activation gives the focus back.
      if (w != SIZE_MINIMIZED && GetFocus() == window_) RestoreFocus();
      return 0;
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(w), &client, GetSysColorBrush(SystemColourIndex(colour_)));
      return 1;
    }
    case WM_CTLCOLOREDIT: {
      const Win32Control* control = Win32Control::Of(reinterpret_cast<HWND>(l));
      if (control == nullptr || !control->HasOwnFont()) break;
      const HDC context = reinterpret_cast<HDC>(w);
      SetTextColor(context, GetSysColor(SystemColourIndex(control->TextColour())));
      SetBkColor(context, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_COMMAND:
      if (HIWORD(w) == EN_CHANGE && l != 0)
        if (auto* memo = dynamic_cast<Win32Memo*>(Win32Control::Of(reinterpret_cast<HWND>(l))))
          memo->TextChanged();
      if (HIWORD(w) == BN_CLICKED && l != 0)
        if (const auto* button =
                dynamic_cast<const Win32Button*>(Win32Control::Of(reinterpret_cast<HWND>(l))))
          button->Clicked();
      return 0;
    case WM_ACTIVATE:
      // Activated and not minimised: the focus goes back to the control that
      // had it. A minimised window cannot give its controls the focus.
      if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) {
        RestoreFocus();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (!IsIconic(window_)) RestoreFocus();
      return 0;
    case kFocusSettled:
      ShowDefaultButton();
      return 0;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      Application->FormClosed(form_);
      return 0;
    case WM_NCDESTROY: {
      const HWND window = window_;
      window_ = nullptr;
      return DefWindowProcW(window, message, w, l);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

}  // namespace platform
