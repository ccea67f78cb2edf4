// Start-up from the Direct3D object to the voice switches, and the shutdown.
#include "shell/start_up/game_start.h"

#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "app/settings/volume_levels.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/registry.h"
#include "platform/windows/windows.h"
#include "script/story_start.h"
#include "shell/cursor/cursor_table.h"
#include "shell/cursor/fps_overlay.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/display/display_settings.h"
#include "shell/window/main_window.h"
#include "shell/window/window_size.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"
#include "tlib/text/work_buffers.h"

namespace tovrane::shell {
namespace {

void WriteSafetyQuit(const std::int32_t value) { WriteSetting(*FindSetting(u"SafetyQuit"), value); }

void LogSection(const char* line) {
  if (GetLogSwitch()) WriteLogA(CP_THREAD_ACP, line, true);
}

// The device on the main window; a failure is shown to the user.
bool CreateDevice() {
  LogSection("\r\n[Direct3D]");
  D3DApplication* app = GetD3DApplication();
  const auto type = static_cast<D3DDEVTYPE>(Settings().DevType);
  if (FAILED(D3DApp::SetDevice(&app->present_parameters, type))) {
    MessageBoxW(ShellGlobals().MainWindow, GetLocalizedTextAt(SystemTexts(), 235),
                GetLocalizedTextAt(SystemTexts(), 47), MB_ICONERROR);
    return false;
  }
  if ((app->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0) ShellGlobals().MipMapSetting = 0;
  D3D_DispInfo();
  app->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
  return true;
}

}  // namespace

bool StartSettingsAndDirect3D(const bool d3d9on12_offered) {
  // Step 7: the client size.
  const SIZE client = ChooseWindowSize();
  ShellState().client_width = client.cx;
  ShellState().client_height = client.cy;
  // Step 10: the Direct3D object.
  ShellState().d3d9on12_available = d3d9on12_offered;
  ReadSetting(*FindSetting(u"D3D9On12"));
  if (!d3d9on12_offered) Settings().D3D9On12 = 0;
  if (!D3DApplication::CreateDirect3D(Settings().D3D9On12 != 0)) return false;
  // Step 11: the settings and the volume levels.
  ReadMainSettings();
  ComputeChannelLevels();
  // Step 13: the cursor table.
  LoadCursorTable();
  // The launcher refreshes the display settings before the game starts; until it exists,
  // the start does it here.
  RefreshDisplayPage(nullptr);
  return true;
}

bool StartWindowAndDevice() {
  // Step 19: from here on an unclean end shows at the next start.
  WriteSafetyQuit(1);
  // Step 20: the main window in the current screen mode.
  const HWND window = CreateMainWindow();
  if (!window) return false;
  ShellGlobals().MainWindow = window;
  GetD3DApplication()->present_parameters.hDeviceWindow = window;
  ApplyWindowMode(GetD3DApplication()->present_parameters.Windowed ? kModeWindowed : kModeExclusiveFullScreen);
  RestoreWindowPosition();
  // Step 22: the device.
  if (!CreateDevice()) return false;
  // Step 23: the logical screen.
  SetClientSize(ShellState().client_width, ShellState().client_height);
  ShellState().window_created = true;
  // Step 28: no cursor yet, the texture filters, and full screen on the adapter's monitor.
  SetCursorShape(kShapeNone);
  ReadSetting(*FindSetting(u"TextureFilterMin"));
  ReadSetting(*FindSetting(u"TextureFilterMag"));
  MoveToAdapterMonitor();
  // Step 30: the story engine and the script variables.
  script::StartStoryEngine();
  // Step 31: the voice switches.
  ReadVoiceSwitches();
  // Step 32: the start script from its label "top"; its result is not looked at.
  script::RunStartScript();
  ShellState().running = true;
  return true;
}

void ShutDown(const bool clean) {
  SetWorkBufferPoolIndex(1);
  RefreshWorkStringBuffer();
  if (clean) WriteSafetyQuit(0);
  // The story engine's state and the Lua state go before the devices they may hold.
  script::ShutdownStoryEngine();
  ReleaseCursorResources();
  ReleaseFpsOverlay();
  DIApplication::Release();
  // The main window goes with the message loop's end; until the loop exists, here.
  if (HWND window = ShellGlobals().MainWindow) {
    SaveWindowRect();
    DestroyWindow(window);
    ShellGlobals().MainWindow = nullptr;
  }
  D3DApplication::Destroy();
}

}  // namespace tovrane::shell
