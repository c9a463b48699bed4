/*
 * Wraps the system's button and edit controls as child windows of a form, and converts their
 * bounds, fonts and text between the layer's terms and the system's. Each Win32Control is tied to
 * its window both ways: it holds the handle, and the window holds its address, which Of and Watch
 * read back. Watch sees the window's messages, reports focus to the form and drops the handle when
 * the window dies, so either side may go first. The memo adds MemoKeys for its keyboard and lines_
 * for telling its lines apart.
 */
#include "platform/Control.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Native.h"
#include "platform/win32/Win32Text.h"

namespace platform {
namespace {

// The window starts empty and of no size; MoveWindowTo gives it its place. For a child window the
// menu argument carries the control's id.
HWND CreateChild(const wchar_t* windowClass, DWORD style, DWORD extendedStyle, HWND parent,
                 int id) {
  HWND window = CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0,
                                0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) throw std::runtime_error("the system refused to create a control");
  return window;
}

std::wstring TextOf(HWND window) {
  // One more for the terminating zero, which GetWindowTextW writes but does not count: for abc the
  // buffer is 4 and the result is cut to 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Tab moves the focus on from the memo instead of going into the text; Enter
// still breaks the line. Esc does nothing: in a dialog-managed window the
// edit control would post its parent WM_CLOSE on it, ending the program.
LRESULT CALLBACK MemoKeys(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  if (message == WM_KEYDOWN && w == VK_ESCAPE) return 0;
  if (message != WM_GETDLGCODE) return DefSubclassProc(window, message, w, l);
  LRESULT code = DefSubclassProc(window, message, w, l) & ~DLGC_WANTTAB;
  const auto* pending = reinterpret_cast<const MSG*>(l);
  // DLGC_WANTALLKEYS claims Tab as well, so clearing DLGC_WANTTAB is not enough; it goes for Tab
  // alone, as Enter needs it. The dialog manager may also ask without a message, when l is 0.
  if (pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_TAB)
    code &= ~DLGC_WANTALLKEYS;
  return code;
}

void Subclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  if (!SetWindowSubclass(window, procedure, id, data))
    throw std::runtime_error("the system refused to watch a control's messages");
}

}  // namespace

HWND WindowOf(const TControl& control) {
  return dynamic_cast<const Win32Control&>(control.Native()).Window();
}

Win32Control::Win32Control(HWND window) : window_(window) {
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Subclass(window_, Watch, 0, reinterpret_cast<DWORD_PTR>(this));
}

// The form's window takes its controls' with it when it is destroyed first.
Win32Control::~Win32Control() {
  if (window_ == nullptr) return;
  // Unhooked first, so that destroying the window does not call Watch for an object on its way
  // out.
  RemoveWindowSubclass(window_, Watch, 0);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

// Tells the form which control has the focus, and forgets a window that is gone.
LRESULT CALLBACK Win32Control::Watch(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                     DWORD_PTR data) {
  auto* control = reinterpret_cast<Win32Control*>(data);
  if (message == WM_SETFOCUS) {
    if (Win32Form* form = Win32Form::Of(GetParent(window))) form->ControlFocused(window);
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, Watch, 0);
    control->window_ = nullptr;
  }
  return DefSubclassProc(window, message, w, l);
}

Win32Control* Win32Control::Of(HWND window) {
  // The user data is known to be a Win32Control's address just for a child of a form; elsewhere it
  // may hold something else, so the parent is checked before it is read.
  if (window == nullptr || !IsWindow(window) || !Win32Form::IsForm(GetParent(window)))
    return nullptr;
  return reinterpret_cast<Win32Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

Rect Win32Control::WindowBounds() const {
  RECT rect{};
  GetWindowRect(window_, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(window_), reinterpret_cast<POINT*>(&rect), 2);
  return {ToLogical(rect.left), ToLogical(rect.top), ToLogical(rect.right - rect.left),
          ToLogical(rect.bottom - rect.top)};
}

void Win32Control::MoveWindowTo(Rect bounds) {
  MoveWindow(window_, ToDevice(bounds.left), ToDevice(bounds.top), ToDevice(bounds.width),
             ToDevice(bounds.height), TRUE);
}

void Win32Control::UseFont(const TFont& font) {
  OwnedFont created = CreateFontFor(font);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(created.Get()), TRUE);
  // The control goes on using the handle it was given, so the old font is let go only after the
  // new one is in place.
  font_ = std::move(created);
  textColour_ = font.Color;
}

Win32Button::Win32Button(HWND parent, int id, std::function<void()> clicked)
    : Win32Control(CreateChild(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, parent, id)),
      clicked_(std::move(clicked)) {}

std::string Win32Button::Caption() const { return Narrow(TextOf(Window())); }
void Win32Button::SetCaption(const std::string& caption) {
  SetWindowTextW(Window(), Widen(caption).c_str());
}

// Wrapping (no ES_AUTOHSCROLL), no scroll bars, scrolling with the caret.
Win32Memo::Win32Memo(HWND parent, int id)
    : Win32Control(CreateChild(L"EDIT",
                               WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                               WS_EX_CLIENTEDGE, parent, id)) {
  Subclass(Window(), MemoKeys, 1, 0);
}

// No lines and one empty line leave the same empty text, so lines_, which Clear, Append and
// TextChanged keep informed, does the splitting.
std::vector<std::string> Win32Memo::Lines() const {
  return lines_.Of(Narrow(TextOf(Window())), "\r\n");
}

void Win32Memo::Clear() {
  SetWindowTextW(Window(), L"");
  lines_.Cleared();
}

void Win32Memo::TextChanged() { lines_.Changed(GetWindowTextLengthW(Window()) == 0); }

void Win32Memo::Append(const std::string& line) {
  const int length = GetWindowTextLengthW(Window());
  const std::optional<std::string> added = lines_.ToAppend(length == 0, line, "\r\n");
  if (!added) return;
  // At the end, keeping no undo step for text the program writes.
  const std::wstring text = Widen(*added);
  // Start and end alike select nothing, so the replacement is an insertion at the end.
  SendMessageW(Window(), EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  SendMessageW(Window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(Window(), EM_SCROLLCARET, 0, 0);
}

}  // namespace platform
