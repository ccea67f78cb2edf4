// The main window's full-screen popup driven by real X input (the XTEST extension) on a server
// without a window manager: the pointer touching the top edge opens it where the pointer is;
// Escape or a press outside the program closes it, the game goes on and the main window has the
// keyboard again. Alt+Return and the popup's "Switch to window" leave exclusive full screen.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include <chrono>
#include <functional>

#include "app/shell_state.h"
#include "platform/windows/menus.h"
#include "platform/windows/x11_input.h"
#include "shell/resources/main_menu.h"
#include "shell_display/main_window_screen.h"

namespace {

class FullScreenXInput : public shell_display::MainWindowOnScreen {
 protected:
  void SetUp() override {
    MainWindowOnScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    x = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!x || !XTestQueryExtension(x, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    tovrane::shell::ToggleScreenMode();
    ASSERT_FALSE(Presentation().Windowed);
    ASSERT_TRUE(display_test::PumpUntil([this] { return platform::test::WindowIsExclusiveFullscreen(window_); }));
    tovrane::shell::RunFrame(false);
    owner = platform::test::XWindowOf(window_);
    ASSERT_NE(owner, 0u);
    ::Window child = 0;
    XTranslateCoordinates(x, owner, DefaultRootWindow(x), 0, 0, &origin.x, &origin.y, &child);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, owner, &attributes);
    size = SIZE{attributes.width, attributes.height};
  }
  void TearDown() override {
    platform::test::ClearPopupMenuScript();
    if (x) XCloseDisplay(x);
    MainWindowOnScreen::TearDown();
  }
  unsigned long Focus() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
  }
  void MoveTo(POINT at) const {
    XTestFakeMotionEvent(x, -1, at.x, at.y, CurrentTime);
    XSync(x, False);
  }

  POINT edge() const { return POINT{origin.x + size.cx / 2, origin.y}; }
  void TouchTheTopEdge(const std::function<void()>& then);
  // After the loop: the game goes on and the main window has the X keyboard.
  void ExpectTheGameGoesOn() {
    EXPECT_EQ(tovrane::ShellState().pause, 0);
    EXPECT_TRUE(display_test::PumpUntil([this] { return Focus() == owner; })) << "the focus did not come back";
  }

  Display* x = nullptr;
  RECT placed{};
  bool paused_while_open = false;
  bool gave_up = false;  // the loop was held open to its limit
  unsigned long owner = 0;
  POINT origin{};
  SIZE size{};
};

// Opens the popup by touching the top edge with the pointer and runs `then` in its loop once it
// shows; the loop is then held open (30 s at most: the limit is only reached by a failure) until
// the X input ends it, and the test goes on when it has ended.
void FullScreenXInput::TouchTheTopEdge(const std::function<void()>& then) {
  bool opened = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::test::ScriptMenuActions({[&] {
                                       const auto windows = platform::test::OpenMenuWindows();
                                       if (windows.empty()) return false;
                                       opened = true;
                                       paused_while_open = tovrane::ShellState().pause != 0;
                                       GetWindowRect(windows.front(), &placed);
                                       return true;
                                     },
                                     [&] {
                                       then();
                                       return true;
                                     },
                                     [this, give_up] { return gave_up = std::chrono::steady_clock::now() >= give_up; }});
  MoveTo(POINT{edge().x, edge().y + 8});
  ASSERT_TRUE(display_test::PumpUntil([&] {
    POINT at{};
    GetCursorPos(&at);
    return at.y == edge().y + 8;
  }));
  MoveTo(edge());  // the pointer touches the top edge
  EXPECT_TRUE(display_test::PumpUntil([&] { return opened && platform::test::OpenMenuWindows().empty(); },
                                      std::chrono::seconds(60)));
  platform::test::ClearPopupMenuScript();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(paused_while_open);
}

TEST_F(FullScreenXInput, TouchingTheTopEdgeOpensThePopupWhereThePointerIs) {
  TouchTheTopEdge([this] {
    const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
    XTestFakeKeyEvent(x, escape, True, CurrentTime);
    XTestFakeKeyEvent(x, escape, False, CurrentTime);
    XFlush(x);
  });
  EXPECT_FALSE(gave_up) << "Escape did not close the popup";
  EXPECT_EQ(placed.top, edge().y);
  EXPECT_NEAR((placed.left + placed.right) / 2, edge().x, 1);
  ExpectTheGameGoesOn();
}

TEST_F(FullScreenXInput, APressOutsideTheProgramClosesThePopup) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const POINT outside{origin.x + size.cx + 20, origin.y + size.cy + 20};
  if (outside.x >= width || outside.y >= height) GTEST_SKIP() << "the window covers the screen";
  TouchTheTopEdge([&] {
    MoveTo(outside);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
  });
  EXPECT_FALSE(gave_up) << "the press outside did not close the popup";
  EXPECT_TRUE(platform::test::OpenMenuWindows().empty());
  ExpectTheGameGoesOn();
}

// After a press outside the program closed the popup, the pointer is where the X server says, as
// it moves on outside (SDL heard nothing of it while the popup held the pointer).
TEST_F(FullScreenXInput, AfterAPressOutsideClosedThePopupThePointerIsWhereItIs) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const POINT outside{origin.x + size.cx + 20, origin.y + size.cy + 20};
  const POINT further{outside.x + 30, outside.y + 10};
  if (further.x >= width || further.y >= height) GTEST_SKIP() << "the window covers the screen";
  TouchTheTopEdge([&] {
    MoveTo(outside);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
  });
  ASSERT_FALSE(gave_up) << "the press outside did not close the popup";
  ExpectTheGameGoesOn();
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, outside.x);
  EXPECT_EQ(at.y, outside.y);
  MoveTo(further);
  EXPECT_TRUE(display_test::PumpUntil([&] {
    GetCursorPos(&at);
    return at.x == further.x && at.y == further.y;
  })) << at.x << "," << at.y;
}

// Alt+Return from the X server, through the accelerators as the message loop takes them: out of
// exclusive full screen and into it again.
TEST_F(FullScreenXInput, AltReturnLeavesExclusiveFullScreenAndEntersItAgain) {
  ASSERT_TRUE(display_test::PumpUntil([this] { return Focus() == owner; })) << "the window has no keyboard";
  const HACCEL accelerators = tovrane::shell::LoadMainAccelerators();
  const auto pump_until = [&](const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG msg{};
    while (!done() && std::chrono::steady_clock::now() < give_up) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (TranslateAcceleratorW(window_, accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    return done();
  };
  const auto alt_return = [this] {
    const KeyCode alt = XKeysymToKeycode(x, XK_Alt_L), enter = XKeysymToKeycode(x, XK_Return);
    XTestFakeKeyEvent(x, alt, True, CurrentTime);
    XTestFakeKeyEvent(x, enter, True, CurrentTime);
    XTestFakeKeyEvent(x, enter, False, CurrentTime);
    XTestFakeKeyEvent(x, alt, False, CurrentTime);
    XFlush(x);
  };
  alt_return();
  EXPECT_TRUE(pump_until([] { return Presentation().Windowed != FALSE; })) << "full screen was not left";
  EXPECT_EQ(tovrane::ShellState().windowed, 1);
  EXPECT_EQ(Style() & ~WS_VISIBLE, tovrane::shell::kWindowedStyle);
  ASSERT_TRUE(display_test::PumpUntil([this] { return Focus() == platform::test::XWindowOf(window_); }));
  alt_return();
  EXPECT_TRUE(pump_until([] { return Presentation().Windowed == FALSE; })) << "full screen was not entered again";
  EXPECT_EQ(Style(), tovrane::shell::kFullScreenStyle);
  DestroyAcceleratorTable(accelerators);
}

// The full-screen popup's "Switch to window", chosen with the keyboard (its Screen submenu, then
// its first item).
TEST_F(FullScreenXInput, SwitchToWindowInThePopupLeavesExclusiveFullScreen) {
  TouchTheTopEdge([this] {
    for (const KeySym key : {static_cast<KeySym>(XK_s), static_cast<KeySym>(XK_Return)}) {
      const KeyCode code = XKeysymToKeycode(x, key);
      XTestFakeKeyEvent(x, code, True, CurrentTime);
      XTestFakeKeyEvent(x, code, False, CurrentTime);
    }
    XFlush(x);
  });
  EXPECT_FALSE(gave_up) << "the keys did not choose an item";
  EXPECT_TRUE(display_test::PumpUntil([] { return Presentation().Windowed != FALSE; })) << "full screen was not left";
  EXPECT_EQ(tovrane::ShellState().windowed, 1);
}

}  // namespace
