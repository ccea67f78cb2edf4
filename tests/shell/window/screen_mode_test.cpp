// Screen-mode switches, their failures, and the dialog-box mode around dialogs.
#include "shell/window/screen_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "platform/d3d9/access.h"
#include "platform/d3d9/d3d9.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/run_frame.h"
#include "shell/shell_fixture.h"
#include "shell/window/main_window.h"
#include "shell/window_proc/window_environment.h"
#include "tlib/sys/result_codes.h"

namespace shell_test {
namespace {

using tovrane::ShellState;

// Drives screen-mode switches, dialog-box nesting and the frame loop's fallback against a test
// Direct3D device whose state and failures can be set. StartWindowAndDevice has to run first,
// because this helper dereferences the D3D application. Results are checked from several sides:
// the returned code, the device's presentation parameters and the flags in ShellState. The
// fallback tests reach the switch through RunFrame, and the final test covers the settings call,
// which needs no device.
const D3DPRESENT_PARAMETERS& ScreenPresentation() { return tovrane::GetD3DApplication()->present_parameters; }

TEST_F(ShellTest, BorderlessWhileWindowedActsAsWindowed) {
  StartWindowAndDevice();
  EXPECT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeBorderless), 1);
  EXPECT_EQ(ShellState().windowed, 1);
  EXPECT_TRUE(ScreenPresentation().Windowed);
  EXPECT_EQ(ScreenPresentation().BackBufferWidth, 1280u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)) & ~WS_VISIBLE, tovrane::shell::kWindowedStyle);
}

TEST_F(ShellTest, ASwitchToExclusiveFullScreenResetsTheDevice) {
  StartWindowAndDevice();
  EXPECT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeExclusiveFullScreen), 1);
  EXPECT_FALSE(ScreenPresentation().Windowed);
  EXPECT_EQ(ShellState().windowed, 0);
  EXPECT_TRUE(tovrane::shell::ScreenIsClient());
  // The switch leaves no dialog-box level open behind it.
  EXPECT_EQ(tovrane::shell::test::DialogBoxNesting(), 0);
  EXPECT_EQ(ShellState().dialog_box_mode, 0);
}

TEST_F(ShellTest, LeavingExclusiveFullScreenNeedsTheDevicesPermission) {
  StartWindowAndDevice();
  ASSERT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeExclusiveFullScreen), 1);
  // With the bit cleared, the switch back is refused with 0 and the device stays exclusive; once
  // the bit is set again, the toggle below returns to windowed.
  tovrane::GetD3DApplication()->mode_flags &= ~tovrane::D3DModeAllowExclusiveReset;
  EXPECT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeWindowed), 0);
  EXPECT_FALSE(ScreenPresentation().Windowed);
  tovrane::GetD3DApplication()->mode_flags |= tovrane::D3DModeAllowExclusiveReset;
  tovrane::shell::ToggleScreenMode();
  EXPECT_TRUE(ScreenPresentation().Windowed);
  EXPECT_EQ(ShellState().windowed, 1);
}

// The device the program makes allows it: exclusive full screen can be left as it was entered.
TEST_F(ShellTest, TheProgramsDeviceLetsExclusiveFullScreenBeLeft) {
  StartWindowAndDevice();
  EXPECT_NE(tovrane::GetD3DApplication()->mode_flags & tovrane::D3DModeAllowExclusiveReset, 0u);
  ASSERT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeExclusiveFullScreen), 1);
  EXPECT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeWindowed), 1);
  EXPECT_TRUE(ScreenPresentation().Windowed);
}

TEST_F(ShellTest, AFailedResetKeepsWindowedAndRecordsTheSwitch) {
  StartWindowAndDevice();
  platform::test::SetResetFailure(D3DERR_INVALIDCALL);
  EXPECT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeExclusiveFullScreen), 0);
  EXPECT_TRUE(ScreenPresentation().Windowed);
  // The failed attempt to enter full screen is kept as +1, while the lost device in the next test
  // leaves this at 0.
  EXPECT_EQ(ShellState().failed_screen_mode_switch, +1);
}

TEST_F(ShellTest, ALostDeviceSwitchesNothing) {
  StartWindowAndDevice();
  // Direct3D 9 cannot reset a device while it is lost, only once it reports D3DERR_DEVICENOTRESET,
  // so this is a refusal and not a failed reset.
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICELOST);
  EXPECT_EQ(tovrane::shell::SwitchScreenMode(tovrane::shell::kModeExclusiveFullScreen), 0);
  EXPECT_TRUE(ScreenPresentation().Windowed);
  EXPECT_EQ(ShellState().failed_screen_mode_switch, 0);
}

// The nesting count goes 0, 1, 2, 1, 0. Only the steps between 0 and 1 change the device's mode
// and answer S_OK; the inner two answer 1, which is S_FALSE, a success code, and log a warning.
// The mode and pause flags therefore stay set until the outermost dialog is closed.
TEST_F(ShellTest, NestedDialogBoxesLeaveDialogBoxModeAtTheSecondFalse) {
  StartWindowAndDevice();
  IDirect3DDevice9Ex* device = tovrane::GetD3DDevice();
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(true), S_OK);
  EXPECT_TRUE(platform::d3d9::DialogBoxModeOf(device));
  EXPECT_EQ(ShellState().pause, 1);
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(true), 1);
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(false), 1);
  EXPECT_TRUE(platform::d3d9::DialogBoxModeOf(device));
  EXPECT_EQ(ShellState().dialog_box_mode, 1);
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(false), S_OK);
  EXPECT_FALSE(platform::d3d9::DialogBoxModeOf(device));
  EXPECT_EQ(ShellState().dialog_box_mode, 0);
  EXPECT_EQ(ShellState().pause, 0);
  const std::u16string result_one = platform::Utf8ToUtf16(GetHResultText(1));
  EXPECT_EQ(CountLogged(u"EnableDialogBox(true): warning: " + result_one), 1);
  EXPECT_EQ(CountLogged(u"EnableDialogBox(false): warning: " + result_one), 1);
}

TEST_F(ShellTest, AnUnmatchedLeaveOnlyWarns) {
  StartWindowAndDevice();
  // The count stays at 0 instead of dropping to -1; otherwise the next enter would only bring it
  // back to 0 and not count as the outermost one.
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(false), 1);
  EXPECT_EQ(tovrane::shell::test::DialogBoxNesting(), 0);
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(true), S_OK);
  EXPECT_EQ(ShellState().dialog_box_mode, 1);
}

TEST_F(ShellTest, TheDevicesDialogBoxAnswerIsLogged) {
  StartWindowAndDevice();
  platform::test::SetDialogBoxModeResult(D3DERR_INVALIDCALL);
  // The device's own error code is passed on to the caller and logged as an error, unlike the
  // warnings for nested calls.
  EXPECT_EQ(tovrane::shell::SwitchDialogBoxMode(true), D3DERR_INVALIDCALL);
  EXPECT_TRUE(Logged(u"EnableDialogBox(true): error: D3DERR_INVALIDCALL"));
}

// The frame loop's fallback through the real switch.
class ScreenModeFallback : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Stands in for a running script stack, so the frame can be driven without loading a script.
    tovrane::shell::GetFrameEnvironment().script_stack_running = [] { return true; };
  }
  void TearDown() override {
    // The frame environment is shared state that outlives the test, so the replaced slot must be
    // reset.
    tovrane::shell::GetFrameEnvironment() = tovrane::shell::DefaultFrameEnvironment();
    ShellTest::TearDown();
  }
  // Takes the posted screen-mode errors off the window's queue and answers their lParam values,
  // the modes concerned. The same message number is both lower and upper bound of the filter, so
  // other messages stay queued.
  std::vector<LPARAM> TakeScreenModeErrors() {
    std::vector<LPARAM> posted;
    MSG msg;
    while (PeekMessageW(&msg, window_, tovrane::shell::kScreenModeErrorMessage,
                        tovrane::shell::kScreenModeErrorMessage, PM_REMOVE))
      posted.push_back(msg.lParam);
    return posted;
  }
};

TEST_F(ScreenModeFallback, ADeviceNeedingAResetIsSwitchedToItsFallbackMode) {
  StartWindowAndDevice();
  // This state means the device is back and waits for a reset, so one frame is enough to recover
  // it.
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICENOTRESET);
  tovrane::shell::RunFrame(true);
  EXPECT_EQ(tovrane::GetD3DDevice()->TestCooperativeLevel(), D3D_OK);  // reset to windowed
  EXPECT_TRUE(ScreenPresentation().Windowed);
  EXPECT_TRUE(TakeScreenModeErrors().empty());
}

TEST_F(ScreenModeFallback, AFailedResetThereLeadsToTheScreenModeError) {
  StartWindowAndDevice();
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICENOTRESET);
  // The device now asks for a reset that will fail, so the fallback itself cannot succeed.
  platform::test::SetResetFailure(D3DERR_INVALIDCALL);
  tovrane::shell::RunFrame(true);
  EXPECT_EQ(ShellState().failed_screen_mode_switch, 0);
  // Exactly one error is posted, and it names windowed, the mode the fallback tried to reach.
  EXPECT_EQ(TakeScreenModeErrors(), std::vector<LPARAM>{tovrane::shell::kModeWindowed});
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// A static list lets the lambda below record its calls without capturing anything. It outlives the
// test, which is why the test clears it before use.
std::vector<UINT>& SettingsOpened() {
  static std::vector<UINT> commands;
  return commands;
}

TEST_F(ShellTest, TheScriptsSettingsCallOpensTheWindowEnvironmentsDialog) {
  tovrane::shell::WindowEnvironment& environment = tovrane::shell::GetWindowEnvironment();
  // The whole environment is copied and put back at the end. The checks in between are EXPECTs,
  // which do not leave the test when they fail, so the restoring line is still reached.
  const tovrane::shell::WindowEnvironment saved = environment;
  SettingsOpened().clear();
  environment.open_settings_dialog = [](const UINT command) { SettingsOpened().push_back(command); };
  tovrane::OpenSettings(41012);
  EXPECT_EQ(SettingsOpened(), std::vector<UINT>{41012});
  environment.open_settings_dialog = nullptr;
  tovrane::OpenSettings(41012);  // an empty slot opens nothing
  // Still the one entry from the first call: the empty slot is skipped, not called.
  EXPECT_EQ(SettingsOpened().size(), 1u);
  environment = saved;
}

}  // namespace
}  // namespace shell_test
