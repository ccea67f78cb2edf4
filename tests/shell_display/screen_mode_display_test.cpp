// Screen-mode switches of the main window on a real screen: run under a virtual X server by the
// test command. Each switch is checked by the window's style, the device's presentation and
// the frame the window shows.
#include "shell_display/main_window_screen.h"

namespace {

using tovrane::shell::kModeBorderless;
using tovrane::shell::kModeExclusiveFullScreen;
using tovrane::shell::kModeWindowed;

// The first two tests switch modes through calls that change window and device together, so they
// read Presentation() beside Style(). The third calls ApplyWindowMode alone and looks only at the
// window's style and rectangle.
class ScreenModes : public shell_display::MainWindowOnScreen {};

TEST_F(ScreenModes, ToggleGoesToExclusiveFullScreenAndBack) {
  ExpectFrameShown();
  tovrane::shell::ToggleScreenMode();
  EXPECT_FALSE(Presentation().Windowed);
  EXPECT_EQ(Style(), tovrane::shell::kFullScreenStyle);
  EXPECT_EQ(Presentation().BackBufferWidth, 640u);
  EXPECT_EQ(Presentation().BackBufferHeight, 360u);
  ExpectFrameShown();

  tovrane::shell::ToggleScreenMode();
  EXPECT_TRUE(Presentation().Windowed);
  // A shown window carries WS_VISIBLE, which is masked out here before the comparison; the
  // full-screen comparisons mask nothing.
  EXPECT_EQ(Style() & ~WS_VISIBLE, tovrane::shell::kWindowedStyle);
  RECT client{};
  GetClientRect(window_, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 360);
  ExpectFrameShown();
}

TEST_F(ScreenModes, BorderlessCoversTheMonitorFromWindowedThroughFullScreen) {
  ASSERT_EQ(tovrane::shell::SwitchScreenMode(kModeExclusiveFullScreen), 1);
  ASSERT_EQ(tovrane::shell::SwitchScreenMode(kModeBorderless), 1);
  const RECT& monitor = tovrane::shell::MainWindow().monitor_rect;
  EXPECT_TRUE(Presentation().Windowed);
  // Borderless sets the two flags apart: the device presents as windowed while the shell's own
  // state says it is not.
  EXPECT_EQ(tovrane::ShellState().windowed, 0);
  EXPECT_EQ(Style(), tovrane::shell::kFullScreenStyle);
  EXPECT_EQ(Presentation().BackBufferWidth, static_cast<UINT>(monitor.right - monitor.left));
  ExpectFrameShown();
}

TEST_F(ScreenModes, ApplyingTheBorderlessModeSetsTheWindowOverTheMonitor) {
  tovrane::shell::ApplyWindowMode(kModeBorderless);
  RECT rect{};
  const RECT& monitor = tovrane::shell::MainWindow().monitor_rect;
  // The new size may take some messages to arrive. The lambda writes to the outer rect, so the
  // checks below judge the last rectangle read.
  EXPECT_TRUE(display_test::PumpUntil([&] {
    GetWindowRect(window_, &rect);
    return rect.right - rect.left == monitor.right - monitor.left;
  }));
  EXPECT_EQ(rect.right - rect.left, monitor.right - monitor.left);
  EXPECT_EQ(rect.bottom - rect.top, monitor.bottom - monitor.top);
  EXPECT_EQ(Style(), tovrane::shell::kFullScreenStyle);
}

}  // namespace
