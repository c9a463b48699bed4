#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/MemoLines.h"
#include "platform/Native.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Gdi.h"

namespace platform {

// The backend over USER32, GDI32 and COMCTL32: a control is a child window
// (BUTTON, EDIT), a form a top-level window of the backend's own class.
class Win32Control {
 public:
  explicit Win32Control(HWND window);
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;
  virtual ~Win32Control();

  // nullptr once the window is destroyed.
  HWND Window() const { return window_; }
  // The control behind a child window of a form, or nullptr.
  static Win32Control* Of(HWND window);

  Rect WindowBounds() const;
  void MoveWindowTo(Rect bounds);
  void UseFont(const TFont& font);
  bool HasOwnFont() const { return font_.Get() != nullptr; }
  TColor TextColour() const { return textColour_; }

 private:
  static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                DWORD_PTR data);

  HWND window_;
  OwnedFont font_;
  TColor textColour_ = TColor::clWindowText;
};

class Win32Button final : public NativeButton, public Win32Control {
 public:
  Win32Button(HWND parent, int id, std::function<void()> clicked);
  Rect Bounds() const override { return WindowBounds(); }
  void SetBounds(Rect bounds) override { MoveWindowTo(bounds); }
  void SetFont(const TFont& font) override { UseFont(font); }
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  void Clicked() const { clicked_(); }

 private:
  std::function<void()> clicked_;
};

class Win32Memo final : public NativeMemo, public Win32Control {
 public:
  Win32Memo(HWND parent, int id);
  Rect Bounds() const override { return WindowBounds(); }
  void SetBounds(Rect bounds) override { MoveWindowTo(bounds); }
  void SetFont(const TFont& font) override { UseFont(font); }
  std::vector<std::string> Lines() const override;
  void Clear() override;
  void Append(const std::string& line) override;
  // Active Accessibility names an edit control by the label before it, as
  // the system does for every program; there is none to set here.
  void SetAccessibleName(const std::string&) override {}
  // The text changed, by the user's hand or the program's.
  void TextChanged();

 private:
  MemoLines lines_;
};

class Win32Form final : public NativeForm {
 public:
  explicit Win32Form(TForm& form);
  ~Win32Form() override;

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  Size ClientSize() const override;
  void SetClientSize(Size size) override;
  Rect FrameRect() const override;
  void MoveFrameTo(Point topLeft) override;
  void SetAppearance(TColor color, const TFont& font) override;
  void SetIcon(const TIcon& icon) override;
  void SetTabOrder(const std::vector<NativeControl*>& sequence) override;
  void KeepOffTaskBar() override;
  void Show() override;
  std::unique_ptr<NativeButton> CreateButton(std::function<void()> clicked) override;
  std::unique_ptr<NativeMemo> CreateMemo() override;

  HWND Window() const { return window_; }
  // The window class of every form, registered once the toolkit starts.
  static void RegisterWindowClass();
  static bool IsForm(HWND window);
  // The form behind a form's window, or nullptr.
  static Win32Form* Of(HWND window);
  // A control of this form got the keyboard focus.
  void ControlFocused(HWND control);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void RestoreFocus() const;
  void ShowDefaultButton() const;

  TForm& form_;
  HWND window_ = nullptr;
  HWND owner_ = nullptr;
  TColor colour_ = TColor::clBtnFace;
  OwnedFont font_;
  OwnedIcon bigIcon_;
  OwnedIcon smallIcon_;
  std::vector<HWND> tabs_;
  HWND lastFocus_ = nullptr;
  int nextId_ = 100;
};

}  // namespace platform
