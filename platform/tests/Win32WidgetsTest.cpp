// The layer's controls as Windows sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TestForm.h"
#include "platform/Form.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Handles.h"

namespace {

using Win32Widgets = FormTest;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// WM_GETFONT gives the handle of the font the control draws with, and GetObjectW copies its
// description. With no font set the handle is null and the result stays all zeros.
LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

TEST_F(Win32Widgets, MemoIsABorderedWrappingEditWithoutScrollBars) {
  const auto form = Build();
  const HWND memo = platform::WindowOf(*form->Box);
  EXPECT_EQ(ClassOf(memo), "Edit");
  const LONG_PTR style = Style(memo);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & ES_WANTRETURN);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_FALSE(style & ES_AUTOHSCROLL) << "it would not wrap";
  EXPECT_FALSE(style & (WS_VSCROLL | WS_HSCROLL));
  EXPECT_FALSE(style & ES_READONLY);
  EXPECT_TRUE(GetWindowLongPtrW(memo, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(Win32Widgets, WindowIsSizeableWithSystemMenuAndBothBoxesAndNoMenu) {
  const auto form = Build();
  const HWND window = platform::WindowOf(*form);
  const LONG_PTR style = Style(window);
  for (const LONG_PTR bit : {WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
    EXPECT_TRUE(style & bit) << std::hex << bit;
  EXPECT_EQ(GetMenu(window), nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height, here the
  // layout's ClientWidth and ClientHeight without the frame.
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_EQ(form->Caption(), "Test");
}

TEST_F(Win32Widgets, ButtonsArePushButtonsInTheFormsFontAndTheMemoHasItsOwn) {
  const auto form = Build(std::string(kTestLayout)
                              .replace(std::string(kTestLayout).find("    TabOrder = 0"), 16,
                                       "    Font.Name = 'Courier New'\n    Font.Height = -20\n"
                                       "    Font.Charset = ANSI_CHARSET\n"
                                       "    ParentFont = False\n    TabOrder = 0"));
  const HWND button = platform::WindowOf(*form->Go);
  EXPECT_EQ(ClassOf(button), "Button");
  // The button types are numbers in the low bits, not separate flags, and BS_PUSHBUTTON is 0, so
  // the type is picked out with the mask and compared.
  EXPECT_EQ(Style(button) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_TRUE(Style(button) & WS_TABSTOP);
  const LOGFONTW buttonFont = FontOf(button);
  // The layout names no font for the form, so these are the layer's own values. A negative
  // lfHeight measures the characters, not the whole cell.
  EXPECT_STREQ(buttonFont.lfFaceName, L"Tahoma");
  EXPECT_EQ(buttonFont.lfHeight, -11);
  EXPECT_EQ(buttonFont.lfCharSet, kDefaultCharset);
  const LOGFONTW memoFont = FontOf(platform::WindowOf(*form->Box));
  EXPECT_STREQ(memoFont.lfFaceName, L"Courier New");
  EXPECT_EQ(memoFont.lfHeight, -20);
  EXPECT_EQ(memoFont.lfCharSet, kAnsiCharset);
}

// The dialog manager moves the focus; TabOrder, not the order the layout
// makes the controls in, decides where. Tab leaves the memo, Enter stays.
TEST_F(Win32Widgets, TabAndShiftTabFollowTabOrderThroughTheDialogManager) {
  const auto form = Build();
  form->Show();
  const HWND window = platform::WindowOf(*form);
  const HWND go = platform::WindowOf(*form->Go);
  const HWND box = platform::WindowOf(*form->Box);
  EXPECT_EQ(GetFocus(), box) << "the first in tab order has the focus";
  // Plays one Tab key press through the dialog manager and returns the new focus. IsDialogMessageW
  // learns of Shift from the thread's keyboard state, not from the message, so the state is set
  // first and Shift let go afterwards.
  const auto press = [&](bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(window, &message));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    return GetFocus();
  };
  EXPECT_EQ(press(false), go);
  EXPECT_EQ(press(false), box);
  EXPECT_EQ(press(true), go);
  MSG tab{box, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  MSG enter{box, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  // The dialog manager asks with the pending key in lParam. For Tab the memo must claim neither,
  // so that the focus moves; for Enter it must claim the key, or the dialog manager would take it
  // as the default button's.
  EXPECT_FALSE(SendMessageW(box, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) &
               (DLGC_WANTTAB | DLGC_WANTALLKEYS));
  EXPECT_TRUE(SendMessageW(box, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) &
              DLGC_WANTALLKEYS);
}

// The test form with a second button.
class TPairForm final : public TTestForm {
 public:
  platform::TButton* Other = nullptr;
  // Hides the base's function of the same name, so the class to read must be named in the call.
  // className stays TTestForm because the layout's first line and the inherited ClassName() say
  // so.
  static const platform::PublishedMembers& Published() {
    static const platform::PublishedMembers members{
        .className = "TTestForm",
        .fields = {platform::Field("Go", &TTestForm::Go), platform::Field("Box", &TTestForm::Box),
                   platform::Field("Other", &TPairForm::Other)},
        .methods = {platform::Method("GoClick", &TTestForm::GoClick)},
    };
    return members;
  }
};

// Whichever way a button gets the focus, by the dialog manager or by the
// mouse, it alone has the default look; in the memo no button has it.
TEST_F(Win32Widgets, OnlyTheFocusedButtonLooksTheDefault) {
  std::string layout = kTestLayout;
  // The last end closes the form, so the new button goes in before it as one more child.
  layout.replace(layout.rfind("end"), 3,
                 "  object Other: TButton\n    Left = 4\n    Top = 30\n    Width = 60\n"
                 "    Height = 24\n    TabOrder = 2\n  end\nend");
  TPairForm form_;
  platform::ReadForm(form_, TPairForm::Published(), layout, "TESTFORM");
  TPairForm* const form = &form_;
  form->Show();
  const HWND go = platform::WindowOf(*form->Go);
  const HWND other = platform::WindowOf(*form->Other);
  const auto looksDefault = [](HWND button) {
    // Runs the messages waiting first, so that a change of style which was posted, not sent, has
    // been made before the style is read.
    for (MSG pending; PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&pending);
    return (Style(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  MSG tab{go, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  SetFocus(go);
  EXPECT_TRUE(IsDialogMessageW(platform::WindowOf(*form), &tab));
  ASSERT_EQ(GetFocus(), other);
  EXPECT_TRUE(looksDefault(other));
  EXPECT_FALSE(looksDefault(go));
  SetFocus(go);  // as a click does, past the dialog manager
  EXPECT_TRUE(looksDefault(go));
  EXPECT_FALSE(looksDefault(other));
  SetFocus(platform::WindowOf(*form->Box));
  EXPECT_FALSE(looksDefault(go));
  EXPECT_FALSE(looksDefault(other));
}

// In a dialog-managed window the edit control would close its parent on Esc.
TEST_F(Win32Widgets, EscInTheMemoLeavesTheWindowOpen) {
  const auto form = Build();
  form->Show();
  const HWND window = platform::WindowOf(*form);
  const HWND box = platform::WindowOf(*form->Box);
  SetFocus(box);
  MSG escape{box, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  if (!IsDialogMessageW(window, &escape)) DispatchMessageW(&escape);
  // A close would be posted to the window, so the queue has to be emptied before its absence means
  // anything.
  for (MSG pending; PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&pending);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Win32Widgets, LinesAreTheEditsTextLines) {
  const auto form = Build();
  platform::TStrings& lines = *form->Box->Lines;
  lines.Clear();
  for (const char* line : {"4", "", "5"}) lines.Append(line);
  wchar_t text[32] = {};
  GetWindowTextW(platform::WindowOf(*form->Box), text, 32);
  EXPECT_STREQ(text, L"4\r\n\r\n5");
}

TEST_F(Win32Widgets, TheBackgroundIsTheSystemsButtonFace) {
  const auto form = Build();
  const HWND window = platform::WindowOf(*form);
  const HDC screen = GetDC(window);
  const HDC memory = CreateCompatibleDC(screen);
  // Made to match the window's device context: a new memory one holds a single monochrome pixel,
  // and a bitmap matching that would have no colours.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  // The point lies within the memo's place, but the message asks the form alone to fill the
  // bitmap, so its own ground is what is read.
  EXPECT_EQ(GetPixel(memory, 100, 90), GetSysColor(COLOR_BTNFACE));
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
}

// The form's whole window, frame included, goes to the middle of the
// primary screen.
TEST_F(Win32Widgets, ACentredFormIsCentredWithItsFrame) {
  const auto form = Build(std::string(kTestLayout)
                              .replace(std::string(kTestLayout).find("  ClientWidth"), 13,
                                       "  Position = poMainFormCenter\n  ClientWidth"));
  form->Show();
  RECT frame{};
  GetWindowRect(platform::WindowOf(*form), &frame);
  RECT expected{0, 0, 200, 100};
  // Grows the client size by the frame, which moves left and top below zero; hence the
  // subtractions. If the frame made it 216 by 139 on a screen of 1920 by 1080, left would be (1920
  // - 216) / 2 = 852 and top (1080 - 139) / 2 = 470, the half dropped.
  AdjustWindowRectEx(&expected, static_cast<DWORD>(Style(platform::WindowOf(*form))), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(platform::WindowOf(*form), GWL_EXSTYLE)));
  const int width = expected.right - expected.left;
  const int height = expected.bottom - expected.top;
  EXPECT_EQ(frame.right - frame.left, width);
  EXPECT_EQ(frame.bottom - frame.top, height);
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

// A failure that escapes a handler during a click is shown in a message box
// over the form, and the program carries on: the next click runs it again.
std::string shownText;
// Runs from the message box's own loop while the test waits for the box to close. With no box yet
// it returns and the timer calls again; once there is one, the timer is stopped, the text is kept
// in shownText, and OK is posted so that this call ends before the box does.
void CALLBACK DismissMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = FindWindowW(L"#32770", L"rounding-probes");
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  char text[256] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static text
  shownText = text;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Win32Widgets, AHandlerThatThrowsIsReportedAndTheProgramGoesOn) {
  const auto form = Build();
  form->Show();
  form->failNext = true;
  // Shared with the startup test, so an old text must not pass for a new one.
  shownText.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, DismissMessageBox);
  // Does not return until the box is dismissed, so the timer has to be running already.
  SendMessageW(platform::WindowOf(*form->Go), BM_CLICK, 0, 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(shownText, "the handler failed");
  SendMessageW(platform::WindowOf(*form->Go), BM_CLICK, 0, 0);
  EXPECT_THAT(form->log, testing::ElementsAre("Go", "Go"));
}

// A GUI program has no console: why it could not start goes to a message box.
TEST_F(Win32Widgets, AStartupFailureIsShownInAMessageBox) {
  shownText.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, DismissMessageBox);
  platform::TApplication::ReportStartupFailure("TFORM1 line 3: unknown class 'TListBox'");
  // For the case that no box came; otherwise the callback has stopped it.
  KillTimer(nullptr, timer);
  EXPECT_EQ(shownText, "TFORM1 line 3: unknown class 'TListBox'");
}

}  // namespace
