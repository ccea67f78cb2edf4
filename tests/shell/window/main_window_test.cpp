// The main window: one instance, its placement from the stored rectangle and the styles of
// the screen modes.
#include "shell/window/main_window.h"

#include <gtest/gtest.h>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "platform/kernel/registry.h"
#include "platform/windows/windows.h"
#include "shell/shell_fixture.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
namespace {

// Creates the main window on a test screen of 1920 by 1080 and checks its rectangle, styles and
// input method state. The registry value "WindowRect" links the tests with the window code: some
// tests store a rectangle before the window is created or restored, another reads back what the
// window code stored. Expected outer sizes come from AdjustWindowRectExForDpi with the window's
// own styles, so no frame width is written down here.
void StoreWindowRect(const RECT& rect) {
  ASSERT_TRUE(RegWriteValue(u"main", u"WindowRect", REG_BINARY, &rect, sizeof rect));
}

RECT StoredWindowRect() {
  RECT rect{};
  RegReadValue(u"main", u"WindowRect", rect);
  return rect;
}

// Adjusting moves left and top below zero, so callers must take right minus left as the width, not
// right alone. 96 DPI is the unscaled size.
RECT OuterOfClient(const LONG width, const LONG height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectExForDpi(&r, tovrane::shell::kWindowedStyle, FALSE, WS_EX_APPWINDOW, 96);
  return r;
}

TEST_F(ShellTest, TheWindowIsCentredOnThePrimaryScreenAroundTheClientSize) {
  window_ = tovrane::shell::CreateMainWindow();
  ASSERT_NE(window_, nullptr);
  RECT client{}, rect{};
  GetClientRect(window_, &client);
  GetWindowRect(window_, &rect);
  EXPECT_EQ(client.right, 1280);
  EXPECT_EQ(client.bottom, 720);
  const RECT outer = OuterOfClient(1280, 720);
  // The outer rectangle is centred, frame included: an outer width of 1296, for example, would
  // give a left edge of 312.
  EXPECT_EQ(rect.left, (1920 - (outer.right - outer.left)) / 2);
  EXPECT_EQ(rect.top, (1080 - (outer.bottom - outer.top)) / 2);
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(ShellTest, AnOffScreenStoredRectangleIsPulledBackAndItsSizeIgnored) {
  // A 100 by 100 rectangle beyond the right edge and above the top: the window ends with its right
  // edge at 1920 and its top at 0, still with a 1280 client width.
  StoreWindowRect({5000, -3000, 5100, -2900});
  window_ = tovrane::shell::CreateMainWindow();
  RECT rect{}, client{};
  GetWindowRect(window_, &rect);
  GetClientRect(window_, &client);
  const RECT outer = OuterOfClient(1280, 720);
  EXPECT_EQ(rect.right, 1920);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right - rect.left, outer.right - outer.left);
  EXPECT_EQ(client.right, 1280);
}

TEST_F(ShellTest, ASecondMainWindowIsRefused) {
  window_ = tovrane::shell::CreateMainWindow();
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(tovrane::shell::CreateMainWindow(), nullptr);
}

TEST_F(ShellTest, TheWindowedModeHasACaptionAndStoresItsRectangle) {
  StartWindowAndDevice();
  EXPECT_EQ(tovrane::ShellState().windowed, 1);
  // The shown window carries WS_VISIBLE, which the style constant lacks, so the bit is masked out
  // before comparing.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)) & ~WS_VISIBLE, tovrane::shell::kWindowedStyle);
  EXPECT_EQ(GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT rect{};
  GetWindowRect(window_, &rect);
  const RECT stored = StoredWindowRect();
  EXPECT_EQ(stored.left, rect.left);
  EXPECT_EQ(stored.bottom, rect.bottom);
}

TEST_F(ShellTest, TheBorderlessModeCoversTheMonitorOnTop) {
  StartWindowAndDevice();
  // Sets the mode directly; SwitchScreenMode would turn borderless into windowed here.
  tovrane::shell::ApplyWindowMode(tovrane::shell::kModeBorderless);
  EXPECT_EQ(tovrane::ShellState().windowed, 0);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), tovrane::shell::kFullScreenStyle);
  EXPECT_NE(GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT rect{};
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, 1920);
  EXPECT_EQ(rect.bottom - rect.top, 1080);
}

TEST_F(ShellTest, RestoringThePositionKeepsTheWindowOnItsMonitor) {
  StartWindowAndDevice();
  // Left of the screen and below it, so the left edge is pulled to 0 and the bottom edge to 1080.
  StoreWindowRect({-700, 2000, 0, 0});
  tovrane::shell::RestoreWindowPosition();
  RECT rect{};
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.bottom, 1080);
}

TEST_F(ShellTest, ResizingForTheDpiGivesTheOuterSizeOfTheClientSize) {
  StartWindowAndDevice();
  EXPECT_FALSE(tovrane::shell::ResizeForDpi(96));  // already that size
  EXPECT_TRUE(tovrane::shell::ResizeForDpi(144));
  RECT rect{};
  GetWindowRect(window_, &rect);
  // The client size stays 1280 by 720 at 144 DPI; only the frame around it is scaled.
  RECT expected{0, 0, 1280, 720};
  AdjustWindowRectExForDpi(&expected, tovrane::shell::kWindowedStyle, FALSE, WS_EX_APPWINDOW, 144);
  EXPECT_EQ(rect.right - rect.left, expected.right - expected.left);
}

TEST_F(ShellTest, DisablingTheImeLeavesItsContextClosed) {
  window_ = tovrane::shell::CreateMainWindow();
  tovrane::shell::DisableIme(window_);
  const HIMC context = ImmGetContext(window_);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  ImmReleaseContext(window_, context);
}

}  // namespace
}  // namespace shell_test
