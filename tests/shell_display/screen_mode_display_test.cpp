// Screen-mode switches of the main window on a real screen: run under a virtual X server by the
// test command. Each switch is checked by the window's style, the device's presentation and
// the frame the window shows.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "app/top_level_draw.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3d9/d3d9.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "shell/display/display_settings.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/run_frame.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "support/temp_home.h"

namespace {

using tovrane::shell::kModeBorderless;
using tovrane::shell::kModeExclusiveFullScreen;
using tovrane::shell::kModeWindowed;

// A top-level drawer that fills the top-left 64 x 64 pixels green.
void draw_green_corner(void*) {
  const D3DRECT corner{0, 0, 64, 64};
  tovrane::GetD3DDevice()->Clear(1, &corner, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
}

class ScreenModes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    tovrane::SetClientSize(640, 360);
    tovrane::shell::InstallShellCalls();
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
    tovrane::shell::RefreshDisplayPage(nullptr);
    window_ = tovrane::shell::CreateMainWindow();
    ASSERT_NE(window_, nullptr);
    tovrane::ShellGlobals().MainWindow = window_;
    tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
    app.present_parameters.hDeviceWindow = window_;
    tovrane::shell::ApplyWindowMode(kModeWindowed);
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&app.present_parameters, D3DDEVTYPE_HAL), D3D_OK);
    // Without this bit exclusive full screen refuses every switch back.
    app.mode_flags |= tovrane::D3DModeAllowExclusiveReset;
    tovrane::AddTopLevelDraw(draw_green_corner, nullptr);
    Pump();
  }
  void TearDown() override {
    tovrane::RemoveTopLevelDraw(draw_green_corner, nullptr);
    tovrane::DrawTopLevelList();
    tovrane::D3DApplication::Destroy();
    tovrane::SetShellCalls({});
    platform::test::DestroyAllWindows();
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::ShellGlobals().MainWindow = nullptr;
  }

  // Takes and dispatches messages for a while: the X server answers asynchronously.
  static void Pump() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    MSG msg;
    while (std::chrono::steady_clock::now() < end) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Draws one frame and checks that the window shows its green corner on black.
  void ExpectFrameShown() {
    tovrane::shell::RunFrame(false);
    Pump();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::test::ReadWindowFrame(window_, pixels, width, height));
    ASSERT_GT(width, 64);
    EXPECT_EQ(pixels[static_cast<std::size_t>(10 * width + 10)], 0xff00ff00u);
    EXPECT_EQ(pixels[static_cast<std::size_t>(10 * width + 100)], 0xff000000u);
  }

  static const D3DPRESENT_PARAMETERS& Presentation() { return tovrane::GetD3DApplication()->present_parameters; }
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)); }

  test_support::TempHome home_;
  HWND window_ = nullptr;
};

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
  EXPECT_EQ(Style() & ~WS_VISIBLE, tovrane::shell::kWindowedStyle);
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 360);
  ExpectFrameShown();
}

TEST_F(ScreenModes, BorderlessCoversTheMonitorFromWindowedThroughFullScreen) {
  ASSERT_EQ(tovrane::shell::SetScreenMode(kModeExclusiveFullScreen), 1);
  ASSERT_EQ(tovrane::shell::SetScreenMode(kModeBorderless), 1);
  const RECT& monitor = tovrane::shell::MainWindow().monitor_rect;
  EXPECT_TRUE(Presentation().Windowed);
  EXPECT_EQ(tovrane::ShellState().windowed, 0);
  EXPECT_EQ(Style(), tovrane::shell::kFullScreenStyle);
  EXPECT_EQ(Presentation().BackBufferWidth, static_cast<UINT>(monitor.right - monitor.left));
  ExpectFrameShown();
}

TEST_F(ScreenModes, ApplyingTheBorderlessModeSetsTheWindowOverTheMonitor) {
  tovrane::shell::ApplyWindowMode(kModeBorderless);
  Pump();
  RECT rect{};
  GetWindowRect(window_, &rect);
  const RECT& monitor = tovrane::shell::MainWindow().monitor_rect;
  EXPECT_EQ(rect.right - rect.left, monitor.right - monitor.left);
  EXPECT_EQ(rect.bottom - rect.top, monitor.bottom - monitor.top);
  EXPECT_EQ(Style(), tovrane::shell::kFullScreenStyle);
}

}  // namespace
