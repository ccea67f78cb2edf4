// Menus and message boxes driven by real X input (the XTEST extension) on a server without a
// window manager: the owner keeps the X keyboard focus while its menus are open and has it again
// after, a press anywhere outside the program ends the loop, the pointer position follows the
// server, and a message box the desktop cannot show is drawn as our dialog.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"
#include "platform_display/display_test.h"
#include "support/menu_screen.h"

namespace {
using display_test::Heard;
using display_test::Received;
using display_test::RecordingProcedure;
using display_test::PumpUntil;

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 200;

class XInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    x = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!x || !XTestQueryExtension(x, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProcedure;
    wc.lpszClassName = u"XInputTest";
    RegisterClassExW(&wc);
    bar = CreateMenu();
    game = CreatePopupMenu();
    AppendMenuW(game, MF_STRING, 100, u"&Load");
    AppendMenuW(game, MF_STRING, 101, u"&Save");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), u"&Game");
    RECT rect{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&rect, WS_CAPTION | WS_SYSMENU, TRUE, 0);
    window = CreateWindowExW(0, u"XInputTest", u"zerin X input test", WS_CAPTION | WS_SYSMENU, 60, 60,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    const std::vector<std::uint32_t> frame(kClientWidth * kClientHeight, 0xFF336699);
    platform::PresentWindowFrame(window, frame.data(), kClientWidth, kClientHeight, kClientWidth * 4);
    owner = platform::test::XWindowOf(window);
    ASSERT_NE(owner, 0u);
    MoveTo(POINT{1200, 900});  // away from where the menus open: hovering would choose for the keys
    XSetInputFocus(x, owner, RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(PumpUntil([this] { return Focus() == owner; }));
    Received().clear();
  }
  void TearDown() override {
    platform::test::ClearPopupMenuScript();
    platform::test::DestroyAllWindows();
    if (x) XCloseDisplay(x);
  }

  unsigned long Focus() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
  }
  void Key(KeySym sym) const {
    const KeyCode code = XKeysymToKeycode(x, sym);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XFlush(x);
  }
  void MoveTo(POINT at) const {
    XTestFakeMotionEvent(x, -1, at.x, at.y, CurrentTime);
    XSync(x, False);
  }
  void ClickAt(POINT at) const {
    MoveTo(at);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
  }
  static bool MenuOpen() { return !platform::test::OpenMenuWindows().empty(); }

  // Alt then Down opens Game; once the drop-down shows, the steps run in the menu loop, which is
  // then held open until the X input ends it (in a test a loop with nothing left to do would
  // end by itself). The test goes on when the loop has ended; the focus is watched while the
  // drop-down is open.
  void OpenGameAnd(std::vector<std::function<bool()>> steps) {
    std::vector<std::function<bool()>> actions{[] { return MenuOpen(); }, [this] {
                                                 focus_while_open = Focus();
                                                 return true;
                                               }};
    actions.insert(actions.end(), steps.begin(), steps.end());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    gave_up = false;
    actions.push_back([this, give_up] { return gave_up = std::chrono::steady_clock::now() >= give_up; });
    platform::test::ScriptMenuActions(std::move(actions));
    Key(XK_Alt_L);
    Key(XK_Down);
    ASSERT_TRUE(PumpUntil([] { return Heard(WM_EXITMENULOOP); }, std::chrono::seconds(60)));
    platform::test::ClearPopupMenuScript();
    EXPECT_FALSE(MenuOpen());
    EXPECT_FALSE(gave_up) << "the X input did not end the loop";
    EXPECT_EQ(focus_while_open, owner) << "the drop-down took the keyboard";
    EXPECT_TRUE(PumpUntil([this] { return Focus() == owner; })) << "the focus did not come back";
  }
  std::function<bool()> Press(KeySym sym) const {
    return [this, sym] {
      Key(sym);
      return true;
    };
  }
  // The game hears the keyboard again: an Escape reaches its procedure.
  void ExpectKeysReachTheWindow() {
    Received().clear();
    Key(XK_Escape);
    EXPECT_TRUE(PumpUntil([] { return Heard(WM_KEYDOWN, VK_ESCAPE); }));
  }
  RECT ItemRect(HMENU menu, UINT position) const {
    RECT rect{};
    EXPECT_TRUE(GetMenuItemRect(window, menu, position, &rect));
    return rect;
  }

  Display* x = nullptr;
  unsigned long owner = 0, focus_while_open = 0;
  bool gave_up = false;  // the loop was held open to its limit
  HWND window = nullptr;
  HMENU bar = nullptr, game = nullptr;
};
}  // namespace

TEST_F(XInput, EscapeClosesTheDropDownAndTheKeyboardComesBackToTheOwner) {
  // The first Escape closes the drop-down; the bar stays highlighted until a second one.
  OpenGameAnd({Press(XK_Escape), [] { return !MenuOpen(); }, Press(XK_Escape)});
  EXPECT_FALSE(Heard(WM_COMMAND));
  ExpectKeysReachTheWindow();
}

TEST_F(XInput, EnterChoosesTheItemAndTheKeyboardComesBackToTheOwner) {
  OpenGameAnd({Press(XK_Return)});
  EXPECT_TRUE(PumpUntil([] { return Heard(WM_COMMAND, 100); }));
  ExpectKeysReachTheWindow();
}

TEST_F(XInput, AClickOnAnItemChoosesItAndTheKeyboardComesBackToTheOwner) {
  OpenGameAnd({[this] {
    ClickAt(test_support::CentreOf(ItemRect(game, 1)));
    return true;
  }});
  EXPECT_TRUE(PumpUntil([] { return Heard(WM_COMMAND, 101); }));
  ExpectKeysReachTheWindow();
}

TEST_F(XInput, AClickOnTheDesktopOutsideTheProgramEndsTheLoop) {
  OpenGameAnd({[this] {
    ClickAt(POINT{900, 700});
    return true;
  }});
  EXPECT_FALSE(Heard(WM_COMMAND));
  EXPECT_FALSE(Heard(WM_LBUTTONDOWN)) << "the press outside is not a click in the game";
  ExpectKeysReachTheWindow();
}

TEST_F(XInput, TheCursorPositionFollowsTheServersPointer) {
  RECT client{};
  GetClientRect(window, &client);
  POINT inside{client.right / 2, client.bottom / 2};
  ClientToScreen(window, &inside);
  for (const POINT at : {POINT{350 + 400, 250 + 400}, inside, POINT{150, 380 + 400}, POINT{600, 500}}) {
    MoveTo(at);
    POINT seen{};
    const bool followed = PumpUntil([&] {
      GetCursorPos(&seen);
      return std::abs(seen.x - at.x) <= 1 && std::abs(seen.y - at.y) <= 1;
    });
    EXPECT_TRUE(followed) << "moved to (" << at.x << ", " << at.y << "), seen at (" << seen.x << ", " << seen.y << ")";
  }
}

// While a menu holds the pointer SDL hears nothing of it: the position comes from the server,
// also when the pointer was over the owner (SDL's last word) as the menu opened.
TEST_F(XInput, TheCursorPositionFollowsThePointerWhileAMenuHoldsIt) {
  POINT corner{kClientWidth - 10, kClientHeight - 10};  // over the client area, clear of the drop-down
  ClientToScreen(window, &corner);
  MoveTo(corner);
  ASSERT_TRUE(PumpUntil([] { return Heard(WM_MOUSEMOVE); })) << "SDL saw the pointer over the owner";
  const POINT away{900, 700};
  POINT seen{};
  OpenGameAnd({[this, away] {
                 MoveTo(away);
                 return true;
               },
               [&] {
                 GetCursorPos(&seen);
                 return std::abs(seen.x - away.x) <= 1 && std::abs(seen.y - away.y) <= 1;
               },
               Press(XK_Escape), [] { return !MenuOpen(); }, Press(XK_Escape)});
  EXPECT_NEAR(seen.x, away.x, 1);
  EXPECT_NEAR(seen.y, away.y, 1);
}

// With the desktop's box failing, a message box is one of our dialogs on the screen: it shows
// the text and the buttons, and Return pressed on the X keyboard gives the default answer.
TEST_F(XInput, AMessageBoxTheDesktopCannotShowIsDrawnAndAnsweredFromTheKeyboard) {
  platform::test::MakeDesktopMessageBoxFail(true);
  std::u16string shown_text, yes, no;
  bool visible = false, gave_up = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::test::ScriptDialog(
      platform::kMessageBoxDialogId,
      {platform::test::Call([&](HWND box) {
         visible = IsWindowVisible(box);
         char16_t buffer[128] = {};
         GetDlgItemTextW(box, IDYES, buffer, 128);
         yes = buffer;
         GetDlgItemTextW(box, IDNO, buffer, 128);
         no = buffer;
         GetWindowTextW(FindWindowExW(box, nullptr, WC_STATIC, nullptr), buffer, 128);
         shown_text = buffer;
       }),
       platform::test::DialogStep{[this](HWND box) { return Focus() == platform::test::XWindowOf(box); }},
       platform::test::Call([this](HWND) { Key(XK_Return); }),
       platform::test::DialogStep{[&](HWND) { return gave_up = std::chrono::steady_clock::now() >= give_up; }}});
  const int answer = MessageBoxW(window, u"Connect to the network?", u"zerin", MB_YESNO | MB_DEFBUTTON2);
  platform::test::MakeDesktopMessageBoxFail(false);
  platform::test::ClearDialogs();
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(gave_up) << "Return did not reach the box";
  EXPECT_TRUE(visible);
  EXPECT_EQ(shown_text, u"Connect to the network?");
  EXPECT_EQ(yes, u"Yes");
  EXPECT_EQ(no, u"No");
}
