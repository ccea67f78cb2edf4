// Window classes and windows: creation, data, frames and client areas, showing, placing, lookup, screens.
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_home.h"
#include "support/test_names.h"
#include "window_log.h"

namespace window_test_scope {

using namespace window_test;

namespace {
// Adds nothing to WindowTest; it gives the plain tests a suite name of their own, apart from the
// parameterised FrameStyles.
class Windows : public WindowTest {};

// One frame to measure. The menu flag is used twice, by AdjustWindowRectEx and by the choice to
// call SetMenu, and both must agree or the client height comes out wrong.
struct StyleCase {
  const char* name;
  DWORD style;
  DWORD ex_style;
  bool menu;
};
class FrameStyles : public WindowTest, public ::testing::WithParamInterface<StyleCase> {};
}  // namespace

TEST_F(Windows, CreationSendsItsMessagesInOrderWithTheCreateParameter) {
  int marker = 0;
  LPVOID seen = nullptr;
  Handler() = [&](HWND, UINT message, WPARAM, LPARAM lParam, bool&) -> LRESULT {
    // The cast holds only for the creation messages, as lParam means something else in the others,
    // so the message is checked first.
    if (message == WM_CREATE) seen = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    return 0;
  };
  HWND window = CreateWindowExW(0, kClass, u"Title", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                &marker);
  ASSERT_NE(window, nullptr);
  // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE, so the list stops after size and move, with
  // no show or activation message.
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(seen, &marker);
  WCHAR title[16];
  // The returned length leaves out the terminator: 5 for "Title", although 6 units are written.
  EXPECT_EQ(GetWindowTextW(window, title, 16), 5);
  EXPECT_EQ(std::u16string(title), u"Title");
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Windows, CreateAnsweringMinusOneFailsTheCreation) {
  Handler() = [](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    // Only WM_CREATE is marked as handled, so minus one is the answer to that message alone. It
    // makes CreateWindowExW destroy the half-made window and return null.
    handled = message == WM_CREATE;
    return -1;
  };
  EXPECT_EQ(CreateWindowExW(0, kClass, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  const auto list = Messages();
  // A window that fails in WM_CREATE still ends with WM_NCDESTROY, so a procedure that frees its
  // data there does so on this path too.
  EXPECT_EQ(list.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Windows, WindowDataKeepsUserDataAndExtraBytes) {
  HWND window = MakeWindow();
  int object = 0;
  // The setter returns the value it replaces, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
  // Offsets from zero up address the class's extra bytes, while the GWL names are negative. A
  // LONG_PTR at 8 takes bytes 8 to 15; one at 16 would lie past the end.
  SetWindowLongPtrW(window, 8, 1234);
  EXPECT_EQ(GetWindowLongPtrW(window, 8), 1234);
  // Zero can also be a stored value, so the last error is what tells a bad offset from an empty
  // slot.
  EXPECT_EQ(GetWindowLongPtrW(window, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE, static_cast<LONG_PTR>(WS_VISIBLE));
}

TEST_P(FrameStyles, AdjustedRectanglesGiveTheWantedClientArea) {
  const StyleCase c = GetParam();
  // This is the wanted client area, 1280 by 720 with its corner at (100, 100). The adjustment
  // grows it outwards by the frame, so the same rectangle then gives the window's outer place and
  // size.
  RECT rect{100, 100, 100 + 1280, 100 + 720};
  ASSERT_TRUE(AdjustWindowRectEx(&rect, c.style, c.menu, c.ex_style));
  HWND window = CreateWindowExW(c.ex_style, kClass, u"", c.style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
  // The client area is read only after the menu is attached, because the adjusted height already
  // has room for a menu bar.
  if (c.menu) SetMenu(window, CreateMenu());
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(client.right, 1280);
  EXPECT_EQ(client.bottom, 720);
  EXPECT_EQ(outer.left, rect.left);
  // The client corner must land back on (100, 100), which shows that the left and top frame parts
  // were each added on their own side and not just to the total size.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, 100);
  EXPECT_EQ(origin.y, 100);
  ScreenToClient(window, &origin);
  EXPECT_EQ(origin.x, 0);
}

// The two captioned cases differ only in the menu flag, so a failure in the second alone points to
// the menu's height. WS_EX_TOPMOST adds no frame, whereas WS_EX_CLIENTEDGE adds an edge inside the
// border.
INSTANTIATE_TEST_SUITE_P(Styles, FrameStyles,
                         ::testing::Values(StyleCase{"captioned_app_window", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                                     WS_EX_APPWINDOW, false},
                                           StyleCase{"captioned_app_window_with_menu",
                                                     WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW, true},
                                           StyleCase{"overlapped_window", WS_OVERLAPPEDWINDOW, 0, false},
                                           StyleCase{"topmost_popup", WS_POPUP, WS_EX_TOPMOST, false},
                                           StyleCase{"bordered_popup_with_client_edge", WS_POPUP | WS_BORDER,
                                                     WS_EX_CLIENTEDGE, false}),
                         test_support::ByName());

TEST_F(Windows, MessageOnlyWindowsHaveAQueueAndNoPlaceAmongTopLevelWindows) {
  HWND music = CreateWindowExW(0, kClass, u"MUSIC", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(platform::WindowHasScreen(music));
  EXPECT_EQ(FindWindowW(kClass, u"MUSIC"), nullptr);
  // Message-only windows are found only when HWND_MESSAGE is given as the parent. The title is
  // compared without regard to case, so "music" finds "MUSIC".
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, u"music"), music);
  Log().clear();
  PostMessageW(music, WM_USER, 2, 0);
  SendMessageW(music, WM_USER + 3, 5000, 0);
  Drain();
  // The sent message reaches the procedure at once, while the posted one waits in the queue until
  // Drain. WM_USER + 3 is therefore logged first, although it was issued second.
  EXPECT_EQ(Messages(music), (std::vector<UINT>{WM_USER + 3, WM_USER}));
}

TEST_F(Windows, FindWindowMatchesClassAndTitle) {
  HWND window = MakeWindow();
  SetWindowTextW(window, u"zerin");
  EXPECT_EQ(FindWindowW(kClass, u"zerin"), window);
  // A null title matches every title, so the class alone decides.
  EXPECT_EQ(FindWindowW(kClass, nullptr), window);
  EXPECT_EQ(FindWindowW(kClass, u"other"), nullptr);
  EXPECT_EQ(FindWindowW(u"OtherClass", nullptr), nullptr);
}

TEST_F(Windows, ShowingActivatesAndMinimisingReportsTheSize) {
  HWND window = CreateWindowExW(0, kClass, u"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  // Creation has logged its own messages; without this the exact list below would start with them.
  Log().clear();
  ShowWindow(window, SW_SHOW);
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  Log().clear();
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window));
  // The lines below index the log, so an empty one must end the test here.
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(Log()[0].wParam, SIZE_MINIMIZED);
  // The minimised window gives up its activation, and the test has no other window that could take
  // it.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // An iconic window has an empty client area, so code that divides by the client size must expect
  // zero here.
  EXPECT_EQ(client.right, 0);
  Log().clear();
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(Log()[0].wParam, SIZE_RESTORED);
}

TEST_F(Windows, AWindowShownAgainWhileToldItsAppIsActivatedIsActivatedOnce) {
  HWND window = CreateWindowExW(0, kClass, u"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  // Two calls are needed: SW_SHOWMINIMIZED makes the window visible and iconic but also activates
  // it, and SW_MINIMIZE then takes the activation away.
  ShowWindow(window, SW_SHOWMINIMIZED);
  ShowWindow(window, SW_MINIMIZE);  // minimised and inactive
  ASSERT_EQ(GetActiveWindow(), nullptr);
  // As the main window does in full screen: an iconic window is shown when its app is activated.
  Handler() = [](HWND w, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
    // This call is nested in the outer ShowWindow, whose activation is still under way. If it
    // began an activation of its own, a second WM_ACTIVATEAPP would be logged and counted below.
    if (message == WM_ACTIVATEAPP && wParam && IsIconic(w)) ShowWindow(w, SW_SHOW);
    handled = false;
    return 0;
  };
  Log().clear();
  ShowWindow(window, SW_SHOW);
  // The handler is dropped before the checks, so messages sent later, such as those of the
  // teardown, no longer run it.
  Handler() = nullptr;
  int activations = 0;
  // Each comparison adds 0 or 1. wParam is not looked at, so a deactivation in between would also
  // raise the count above one.
  for (const UINT message : Messages(window)) activations += message == WM_ACTIVATEAPP;
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(Windows, SetWindowPosReportsMovesAndSizes) {
  HWND window = MakeWindow(WS_POPUP);
  Log().clear();
  SetWindowPos(window, HWND_TOPMOST, 10, 20, 800, 600, SWP_NOACTIVATE);
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  // The move comes first, so entry 1 is the size. It carries the client size, width in the low
  // word and height in the high one; WS_POPUP has no frame, so this equals the 800 by 600 asked
  // for.
  EXPECT_EQ(Log()[1].lParam, MAKELPARAM(800, 600));
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  Log().clear();
  // Place, size, order and activation are all held back by the flags, so the zeros are ignored and
  // no message may be sent.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(Log().empty());
  MoveWindow(window, 10, 20, 640, 480, FALSE);
  RECT rect{};
  GetWindowRect(window, &rect);
  // MoveWindow takes a width and a height, GetWindowRect gives edges: 10 + 640 = 650 and 20 + 480
  // = 500.
  EXPECT_EQ(rect.right, 650);
  EXPECT_EQ(rect.bottom, 500);
}

TEST_F(Windows, DestroyingSendsDestroyMessagesAndFreesTheClass) {
  HWND window = MakeWindow();
  HWND child = CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(child), window);
  // A class cannot be unregistered while a window of it exists. The same call succeeds at the end
  // of the test, once both windows are gone.
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  Log().clear();
  EXPECT_TRUE(DestroyWindow(window));
  // WM_DESTROY goes from parent to child, so a parent can still reach its children in it.
  // WM_NCDESTROY goes the other way, and the parent's is the last. Only window and message are
  // compared below.
  const std::vector<Logged> expected{{window, WM_DESTROY, 0, 0}, {child, WM_DESTROY, 0, 0}, {child, WM_NCDESTROY, 0, 0},
                                     {window, WM_NCDESTROY, 0, 0}};
  std::vector<Logged> destroys;
  for (const auto& m : Log())
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) destroys.push_back(m);
  ASSERT_EQ(destroys.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(destroys[i].window, expected[i].window);
    EXPECT_EQ(destroys[i].message, expected[i].message);
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
}

TEST_F(Windows, CloseGoesThroughTheDefaultProcedureToDestroy) {
  HWND window = MakeWindow();
  // No handler is set, so the default procedure does each step: SC_CLOSE becomes WM_CLOSE, and
  // WM_CLOSE destroys the window.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  Drain();
  EXPECT_FALSE(IsWindow(window));
  // The log is searched by handle value, which still works after the window itself is gone.
  const auto list = Messages(window);
  EXPECT_NE(std::find(list.begin(), list.end(), static_cast<UINT>(WM_CLOSE)), list.end());
}

TEST_F(Windows, TheHeadlessScreenHasOneMonitorAndItsDisplayModes) {
  platform::test::SetHeadlessScreen({2560, 1440, 96});
  const platform::test::DisplayModeSpec modes[] = {{2560, 1440, 60}, {1920, 1080, 60}, {1280, 720, 60}};
  platform::test::SetHeadlessDisplayModes(modes, 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1440);
  HWND window = MakeWindow();
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXW info{};
  // The size of the longer structure tells GetMonitorInfoW that there is room for szDevice; it
  // must be set before the call.
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info)));
  EXPECT_EQ(info.rcMonitor.right, 2560);
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
  // The point lies left of the only monitor, and MONITOR_DEFAULTTONULL asks for null instead of
  // the nearest one.
  EXPECT_EQ(MonitorFromPoint(POINT{-5000, 0}, MONITOR_DEFAULTTONULL), nullptr);
  DEVMODEW mode{};
  int count = 0;
  while (EnumDisplaySettingsExW(nullptr, static_cast<DWORD>(count), &mode, EDS_ROTATEDMODE)) ++count;
  // The loop stops at the first index that is refused, so indices 0, 1 and 2 give a count of 3.
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, 1, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 1920u);
  EXPECT_EQ(mode.dmSize, sizeof(DEVMODEW));
  // The current mode follows the screen set above, 2560 by 1440, and not the index last asked for.
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsHeight, 1440u);
  EXPECT_FALSE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY2", 0, &mode));
  EXPECT_EQ(GetDpiForWindow(window), 96u);
  UINT x = 0, y = 0;
  EXPECT_EQ(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y), S_OK);
  EXPECT_EQ(y, 96u);
  // Screen and modes are set through free functions and not held by the fixture, so the test puts
  // them back itself for the tests after it.
  platform::test::SetHeadlessScreen({});
  platform::test::ResetHeadlessDisplayModes();
}

TEST_F(Windows, AWindowMovedOntoAMonitorOfAnotherDpiIsToldTheNewDpi) {
  // The second monitor begins where x reaches 1920, right of the primary one, which keeps its 96
  // DPI. SM_CMONITORS below counts both.
  const platform::test::HeadlessMonitor second{RECT{1920, 0, 3840, 1080}, 144};
  platform::test::SetHeadlessMonitors(&second, 1);
  HWND window = MakeWindow();
  Log().clear();
  SetWindowPos(window, nullptr, 2000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(GetDpiForWindow(window), 144u);
  std::vector<WPARAM> changes;
  for (const auto& m : Log())
    if (m.message == WM_DPICHANGED) changes.push_back(m.wParam);
  EXPECT_EQ(changes, std::vector<WPARAM>{MAKEWPARAM(144, 144)});
  // A move from x 2000 to 2100 stays on the second monitor and must not report a DPI. The next
  // one, to x 100, goes back to the primary monitor and must.
  SetWindowPos(window, nullptr, 2100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  changes.clear();
  for (const auto& m : Log())
    if (m.message == WM_DPICHANGED) changes.push_back(m.wParam);
  // The log was not cleared after the first move, so its 144 is still the first entry; 96 comes
  // from the return. The low word holds the horizontal DPI, the high word the vertical.
  EXPECT_EQ(changes, (std::vector<WPARAM>{MAKEWPARAM(144, 144), MAKEWPARAM(96, 96)}));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  platform::test::SetHeadlessMonitors(nullptr, 0);
}

TEST_F(Windows, NoWindowGetsAScreenInATestRun) {
  EXPECT_FALSE(platform::DisplayAvailable());
  HWND window = MakeWindow();
  EXPECT_FALSE(platform::WindowHasScreen(window));
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // The pitch is in bytes: 2 pixels of 4 bytes make 8. The frame is accepted and counted even
  // though the window has no screen.
  EXPECT_TRUE(platform::PresentWindowFrame(window, pixels, 2, 2, 8));
  EXPECT_EQ(platform::test::PresentedFrameCount(window), 1);
  EXPECT_FALSE(platform::PresentWindowFrame(window, pixels, 2, 2, 4));  // pitch shorter than a row
  std::vector<std::uint32_t> read;
  int w = 0, h = 0;
  // Without a screen there is no picture to read back, even after an accepted frame.
  EXPECT_FALSE(platform::test::ReadWindowFrame(window, read, w, h));
}

TEST_F(Windows, PaintingWaitsUntilTheWindowIsValidated) {
  HWND window = MakeWindow();
  // Takes any paint still waiting from the creation, which would otherwise be counted below.
  Drain();
  InvalidateRect(window, nullptr, FALSE);
  int paints = 0;
  Handler() = [&](HWND w, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (message != WM_PAINT) return 0;
    handled = true;
    // The first WM_PAINT is answered without validating, so the window stays invalid and gets
    // another. BeginPaint in the second validates it, which ends the series at exactly two.
    if (++paints == 2) {
      PAINTSTRUCT paint;
      BeginPaint(w, &paint);
      EndPaint(w, &paint);
    }
    return 0;
  };
  Drain();
  EXPECT_EQ(paints, 2);
}

TEST_F(Windows, NarrowFormsConvertTheirTexts) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "zerin_1";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND window = CreateWindowExA(WS_EX_APPWINDOW, "zerin_1", "", WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetWindowTextA(window, "zerin Ver.1.02");
  EXPECT_EQ(FindWindowA("zerin_1", "zerin Ver.1.02"), window);
  // The class was registered through the narrow form but is found through the wide one, and its
  // name is compared without regard to case.
  EXPECT_EQ(FindWindowW(u"ZERIN_1", u"zerin Ver.1.02"), window);
  char title[8];
  EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 14);
  // A buffer of 8 holds 7 characters and the terminator, so the 14-character title is cut to
  // "zerin V" and the count returned is 7.
  EXPECT_EQ(DefWindowProcA(window, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(title)), 7);
  EXPECT_STREQ(title, "zerin V");
  MONITORINFOEXA info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), reinterpret_cast<MONITORINFO*>(&info)));
  EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY1");
  // The window goes first, because its class cannot be unregistered while it exists.
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("zerin_1", nullptr));
}

// Windows of other processes are seen through names in the user's runtime folder.
class OtherProcessWindows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const char* const saved = std::getenv("XDG_RUNTIME_DIR");
    // The text is copied, because the pointer from getenv may no longer be valid once setenv
    // changes the variable. The runtime folder is switched before names are turned on, so they go
    // to the temporary one.
    saved_runtime_ = saved ? std::optional<std::string>(saved) : std::nullopt;
    UseRuntimeFolder(runtime_.path());
    platform::test::SetWindowsSeenByOtherProcesses(true);
  }
  void TearDown() override {
    platform::test::SetWindowsSeenByOtherProcesses(false);
    // A variable that was unset is removed again, not set to an empty text, which other code could
    // tell apart.
    if (saved_runtime_) setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    WindowTest::TearDown();
  }
  // setenv copies the text, so the path need not outlive the call.
  static void UseRuntimeFolder(const std::filesystem::path& folder) { setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); }

  // A member and not a local of SetUp, so the folder lasts through the test body and TearDown.
  test_support::TempDir runtime_;
  std::optional<std::string> saved_runtime_;
};

TEST_F(OtherProcessWindows, AWindowOfAnotherProcessIsFoundByClassAndTitle) {
  const std::u16string title = u"zerin single instance \u4e00";
  // Shows that the title is free beforehand, so the later find can only come from the other
  // process.
  EXPECT_EQ(FindWindowW(kClass, title.c_str()), nullptr);
  platform::test::OtherProcessWindow other(kClass, title.c_str());
  ASSERT_TRUE(other.Running());
  HWND found = FindWindowW(kClass, title.c_str());
  EXPECT_NE(found, nullptr);
  // The handle answers that such a window exists, but it is not a window of this process, so it
  // must not be used as one.
  EXPECT_FALSE(IsWindow(found));
  EXPECT_EQ(FindWindowW(kClass, u"another title"), nullptr);
  other.Close();
  EXPECT_EQ(FindWindowW(kClass, title.c_str()), nullptr);
}

// Looking never waits for the other process, however often it is done while the window stands.
TEST_F(OtherProcessWindows, EveryLookWhileTheWindowStandsFindsItAtOnce) {
  const std::u16string title = u"zerin looked at often";
  platform::test::OtherProcessWindow other(kClass, title.c_str());
  ASSERT_TRUE(other.Running());
  // On a thread of its own, so that a look that waits fails the test instead of holding it.
  auto found = std::make_shared<std::promise<int>>();
  // The future is taken before the thread starts. The thread holds the promise and the title by
  // value, since after a timeout it may outlive this test. std::async would not do: its future
  // waits in the destructor.
  std::future<int> looks = found->get_future();
  std::thread([found, title] {
    int count = 0;
    for (int i = 0; i < 6; ++i) count += FindWindowW(kClass, title.c_str()) != nullptr;
    found->set_value(count);
  }).detach();
  ASSERT_EQ(looks.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a look waits";
  EXPECT_EQ(looks.get(), 6);
}

// A program given a runtime folder of its own sees no window named in another one.
TEST_F(OtherProcessWindows, AWindowNamedInAnotherRuntimeFolderIsNotSeen) {
  const std::u16string title = u"zerin of another session";
  platform::test::OtherProcessWindow other(kClass, title.c_str());
  ASSERT_TRUE(other.Running());
  const test_support::TempDir elsewhere;
  // Only this process changes folder; the other window still stands. Switching back below finds it
  // again, which shows that the folder, and not a closed window, hid it.
  UseRuntimeFolder(elsewhere.path());
  EXPECT_EQ(FindWindowW(kClass, title.c_str()), nullptr);
  UseRuntimeFolder(runtime_.path());
  EXPECT_NE(FindWindowW(kClass, title.c_str()), nullptr);
}

TEST_F(Windows, ChildWindowsAreEnumeratedAndClimbedToTheirRoot) {
  HWND top = MakeWindow();
  HWND page = CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the control's number, which GWLP_ID reads back.
  HWND button = CreateWindowExW(0, kClass, u"", WS_CHILD, 5, 5, 10, 10, page, reinterpret_cast<HMENU>(1430), nullptr,
                                nullptr);
  EXPECT_EQ(GetWindowLongPtrW(button, GWLP_ID), 1430);
  EXPECT_TRUE(IsChild(top, button));
  EXPECT_FALSE(IsChild(button, top));
  EXPECT_EQ(GetAncestor(button, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(button, GA_PARENT), page);
  // The callback must convert to a plain function pointer and so cannot capture; the list travels
  // through the LPARAM. The order expected below is parent before child, with grandchildren
  // included.
  std::vector<HWND> seen;
  EnumChildWindows(
      top, [](HWND w, LPARAM list) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(w); return TRUE; },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{page, button}));
  POINT origin{0, 0};
  ClientToScreen(button, &origin);
  POINT page_origin{0, 0};
  ClientToScreen(page, &page_origin);
  EXPECT_EQ(origin.x, page_origin.x + 5);
}

TEST_F(Windows, AStyleChangeReportsItsNewClientSizeAtTheNextSetWindowPos) {
  HWND window = MakeWindow(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  Drain();
  Log().clear();
  // The new style is stored without any message. The frame is worked out again only when
  // SWP_FRAMECHANGED is given, so a caller that leaves out that SetWindowPos keeps the old client
  // area.
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
  EXPECT_TRUE(Log().empty());
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  // The outer rectangle stays, but without the caption the client area starts higher and is
  // larger, hence both a move and a size. A popup has no frame, so its client size equals the
  // outer size.
  ASSERT_EQ(Messages(window), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(Log()[1].lParam, MAKELPARAM(static_cast<WORD>(outer.right - outer.left), static_cast<WORD>(outer.bottom - outer.top)));
}

TEST_F(Windows, AMovedWindowTakesItsChildrenAndTheirsAlong) {
  HWND window = MakeWindow();
  HWND child = CreateWindowExW(0, kClass, u"", WS_CHILD, 10, 10, 200, 100, window, nullptr, nullptr, nullptr);
  HWND grandchild = CreateWindowExW(0, kClass, u"", WS_CHILD, 4, 20, 50, 50, child, nullptr, nullptr, nullptr);
  RECT before{}, after{};
  GetWindowRect(grandchild, &before);
  SetWindowPos(window, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(grandchild, &after);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 300);
  // Takes the inner window's client corner to the screen and back into the outer window's client
  // area. The result does not depend on where the top window stands, so it must still be the
  // creation offset after the move.
  const auto offset = [](HWND inner, HWND outer_window) {
    POINT at{0, 0};
    ClientToScreen(inner, &at);
    ScreenToClient(outer_window, &at);
    return at;
  };
  EXPECT_EQ(offset(child, window).x, 10);
  EXPECT_EQ(offset(child, window).y, 10);
  EXPECT_EQ(offset(grandchild, child).x, 4);
  EXPECT_EQ(offset(grandchild, child).y, 20);
  EXPECT_EQ(after.right - after.left, 50);
  EXPECT_NE(after.left, before.left);
}

TEST_F(Windows, ClassDataParentsAndDesktopParameters) {
  HWND window = MakeWindow();
  // A made-up handle value: it is only stored and compared, never drawn.
  const auto icon = reinterpret_cast<HICON>(static_cast<ULONG_PTR>(100));
  EXPECT_EQ(SetClassLongPtrW(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)), 0u);
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICON), reinterpret_cast<ULONG_PTR>(icon));
  EXPECT_EQ(GetClassLongPtrW(window, GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
  HWND tab = CreateWindowExW(0, kClass, u"", WS_CHILD, 10, 10, 200, 100, window, nullptr, nullptr, nullptr);
  HWND page = CreateWindowExW(0, kClass, u"", WS_CHILD, 4, 20, 50, 50, tab, nullptr, nullptr, nullptr);
  POINT before{0, 0};
  ClientToScreen(page, &before);
  // SetParent returns the former parent.
  EXPECT_EQ(SetParent(page, window), tab);
  EXPECT_EQ(GetParent(page), window);
  POINT after{0, 0};
  ClientToScreen(page, &after);
  EXPECT_EQ(after.x, before.x - 10);  // same place relative to the new parent's client area
  // The tab's offset (10, 10) plus the page's old one (4, 20) gives (14, 30), which brings the
  // page back to its first place on the screen.
  SetWindowPos(page, nullptr, 14, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // ClientToScreen converts in place, so the point must be set to zero again before it is reused.
  ClientToScreen(page, &(after = POINT{0, 0}));
  EXPECT_EQ(after.x, before.x);
  int delay = -1;
  DWORD speed = 0;
  RECT work{};
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0));
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(speed, 31u);
  EXPECT_EQ(work.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
}

}  // namespace window_test_scope
