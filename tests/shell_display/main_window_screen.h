// The main window on a real screen in windowed mode (menu 151 as its bar, a 640 x 360 client
// area, the device presenting into it), for tests run under a virtual X server.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "app/top_level_draw.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform_display/display_test.h"
#include "shell/display/display_settings.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/run_frame.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "support/temp_home.h"

namespace shell_display {

// A top-level drawer that fills the top-left 64 x 64 pixels green.
inline void draw_green_corner(void*) {
  const D3DRECT corner{0, 0, 64, 64};
  tovrane::GetD3DDevice()->Clear(1, &corner, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
}

class MainWindowOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    platform::SetDialogFontFace(u"DejaVu Sans");  // the menu bar's face, fixed for its pictures
    tovrane::SetClientSize(640, 360);
    tovrane::shell::InstallShellCalls();
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
    tovrane::shell::RefreshDisplayPage(nullptr);
    window_ = tovrane::shell::CreateMainWindow();
    ASSERT_NE(window_, nullptr);
    tovrane::ShellGlobals().MainWindow = window_;
    tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
    app.present_parameters.hDeviceWindow = window_;
    tovrane::shell::ApplyWindowMode(tovrane::shell::kModeWindowed);
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&app.present_parameters, D3DDEVTYPE_HAL), D3D_OK);
    tovrane::AddTopLevelDraw(draw_green_corner, nullptr);
    ASSERT_TRUE(display_test::PumpUntilShown(window_));
  }
  void TearDown() override {
    tovrane::RemoveTopLevelDraw(draw_green_corner, nullptr);
    tovrane::DrawTopLevelList();
    tovrane::D3DApplication::Destroy();
    tovrane::SetShellCalls({});
    platform::test::DestroyAllWindows();
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::ShellGlobals().MainWindow = nullptr;
    tovrane::shell::MainWindow().main_menu = nullptr;  // went with the window
    platform::SetDialogFontFace(u"");
  }

  // Takes and dispatches the messages waiting now.
  static void Drain() { display_test::Drain(); }

  // Draws one frame and checks that the window shows its green corner on black.
  void ExpectFrameShown() {
    const int presented = platform::test::PresentedFrameCount(window_);
    tovrane::shell::RunFrame(false);
    ASSERT_TRUE(display_test::PumpUntil([&] { return platform::test::PresentedFrameCount(window_) > presented; }));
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

}  // namespace shell_display
