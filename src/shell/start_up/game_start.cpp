// Start-up from the Direct3D object to the start script, and the shutdown.
#include "shell/start_up/game_start.h"

#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "app/settings/volume_levels.h"
#include "app/shell_state.h"
#include "battle/hud/operation_guide.h"
#include "battle/script/battle_install.h"
#include "camp/facilities/opening.h"
#include "camp/panels/captions.h"
#include "camp/panels/status_viewer.h"
#include "camp/script/battle_functions.h"
#include "camp/system/holder3d.h"
#include "core/sound/decode_sound.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/font_lifecycle.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/input/input_state.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "effect/runtime/effect_runtime_service.h"
#include "field/efftest/efftest_commands.h"
#include "field/service/field_scene_service.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/save_load_operations.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/toplevel_calls.h"
#include "frontend/staff_roll/staff_roll_commands.h"
#include "frontend/title/title_install.h"
#include "frontend/title/title_items.h"
#include "gui/framed_menu_frame.h"
#include "platform/kernel/codepage.h"
#include "platform/windows/windows.h"
#include "script/model/lapp_model_manager.h"
#include "script/scene/draw/scene_draw.h"
#include "script/story_start.h"
#include "shell/cursor/fps_overlay.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/settings/message_font.h"
#include "shell/settings/pad_identity.h"
#include "shell/start_up/slot_check.h"
#include "shell/window/main_window.h"
#include "shell/window/window_size.h"
#include "shell/window_proc/main_window_proc.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/text/work_buffers.h"

namespace tovrane::shell {
namespace {

void WriteSafetyQuit(const std::int32_t value) { WriteSetting(*FindSetting(u"SafetyQuit"), value); }

void LogSection(const char* line) {
  if (GetLogSwitch()) WriteLogA(CP_THREAD_ACP, line, true);
}

// Sound output and the music window.
void StartSound() {
  LogSection("\r\n[DirectSound]");
  static const bool decoder_installed = (sound::install_music_decoder(), true);
  (void)decoder_installed;
  DirectSound::Initialize();
  CreateMusicWindow();
}

// The device on the main window; a failure is shown to the player.
bool CreateDevice() {
  LogSection("\r\n[Direct3D]");
  D3DApplication* app = GetD3DApplication();
  const auto type = static_cast<D3DDEVTYPE>(Settings().DevType);
  if (FAILED(D3DApp::SetDevice(&app->present_parameters, type))) {
    MessageBoxW(ShellGlobals().MainWindow, GetLocalizedTextAt(SystemTexts(), 47),
                GetLocalizedTextAt(SystemTexts(), 235), MB_ICONERROR);
    return false;
  }
  if ((app->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0) ShellGlobals().MipMapSetting = 0;
  D3D_DispInfo();
  app->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
  return true;
}

// The pad: the stored identity chooses how the device is looked for.
bool SelectPad(DIApplication& input) {
  const PadIdentity pad = ReadPadIdentity(Settings().PadState != 0 ? 1 : 0);
  HRESULT hr = S_OK;
  switch (pad.kind) {
    case 0:
      hr = input.SetPadDevice(nullptr, -1);
      if (FAILED(hr) || hr == S_FALSE) hr = input.SetPadDevice(nullptr, 0);
      break;
    case 2: hr = input.SetPadDevice(nullptr, pad.port); break;
    case 3: hr = input.SetPadDevice(&pad.instance, -1); break;
    default: hr = input.SetPadDevice(nullptr, -1); break;
  }
  // A pad is in use only when one is attached: the fall-back to the first XInput slot keeps a
  // record for a pad plugged in later, which must not offer a pad's menus before there is one.
  return SUCCEEDED(hr) && hr != S_FALSE && (input.pad_caps.caps.dwFlags & DIDC_ATTACHED) != 0;
}

const char* InputWay(const BYTE raw) { return raw ? "RawInput" : "WindowsMessage"; }

// The report of the mouse and the keyboard, ahead of the device layer's pad report.
void ReportMouseAndKeyboard(const DIApplication& input) {
  if (!input.mouse) {
    LogPrintfA("Mouse: Uninitialized.");
  } else {
    LogPrintfA("Mouse: %s", InputWay(input.mouse->raw));
    if (input.swap_buttons) LogPrintfA("  Swap the left and right buttons.");
  }
  if (!input.keyboard)
    LogPrintfA("Keyboard: Uninitialized.");
  else
    LogPrintfA("Keyboard: %s", InputWay(input.keyboard->raw));
}

// Mouse, keyboard and pad, each reported to the log.
void StartInput() {
  LogSection("\r\n[Input]");
  DIApplication::Initialize();
  DIApplication* input = DIApplication::Instance();
  if (!input) return;
  input->SetMouseDevice();
  input->SetKeyboardDevice();
  // Read into the settings table so the pad page sees what this start used.
  ReadSetting(*FindSetting(u"PadEnable"));
  ReadSetting(*FindSetting(u"PadState"));
  ShellState().pad_ready = Settings().PadEnable != 0 && SelectPad(*input);
  ReportMouseAndKeyboard(*input);
  input->ReportDevices();
  LogPrintfA("");
}

}  // namespace

void ChooseClientSize() {
  const SIZE client = ChooseWindowSize();
  ShellState().client_width = client.cx;
  ShellState().client_height = client.cy;
}

bool StartDirect3DAndSettings(const bool d3d9on12_offered) {
  // The Direct3D object.
  ShellState().d3d9on12_available = d3d9on12_offered;
  ReadSetting(*FindSetting(u"D3D9On12"));
  if (!d3d9on12_offered) Settings().D3D9On12 = 0;
  if (!D3DApplication::CreateDirect3D(Settings().D3D9On12 != 0)) return false;
  // The settings and the volume levels.
  ReadMainSettings();
  ComputeChannelLevels();
  return true;
}

namespace {

// In a window on a desktop too small for it, the client (and the back buffer with it) shrinks
// to the largest size of its shape whose whole window fits the work area.
void FitWindowedClient() {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->present_parameters.Windowed) return;
  ShellStateRecord& s = ShellState();
  const SIZE fitted = FitClientToWorkArea(SIZE{s.client_width, s.client_height}, true);
  if (fitted.cx == s.client_width && fitted.cy == s.client_height) return;
  LogPrintfA("The window's client area is %d x %d: %d x %d does not fit the desktop.", fitted.cx, fitted.cy,
             s.client_width, s.client_height);
  s.client_width = fitted.cx;
  s.client_height = fitted.cy;
  app->present_parameters.BackBufferWidth = static_cast<UINT>(fitted.cx);
  app->present_parameters.BackBufferHeight = static_cast<UINT>(fitted.cy);
}

}  // namespace

bool StartWindowAndDevices() {
  FitWindowedClient();
  // The interface font height, and the message font.
  SetClientSize(ShellState().client_width, ShellState().client_height);
  LoadMessageFont();
  // From here on an unclean end shows at the next start.
  WriteSafetyQuit(1);
  // The main window in the current screen mode (no desktop composition to set).
  const HWND window = CreateMainWindow();
  if (!window) return false;
  ShellGlobals().MainWindow = window;
  GetD3DApplication()->present_parameters.hDeviceWindow = window;
  ApplyWindowMode(GetD3DApplication()->present_parameters.Windowed ? kModeWindowed : kModeExclusiveFullScreen);
  RestoreWindowPosition();
  // Sound, the device, the logical screen, the input.
  StartSound();
  if (!CreateDevice()) return false;
  SetClientSize(ShellState().client_width, ShellState().client_height);
  ShellState().window_created = true;
  StartInput();
  return true;
}

bool StartGame() {
  // GDI+ and the fonts with their reset listener.
  device_fonts::StartFonts();
  const D3DApplication* app = GetD3DApplication();
  if (!IsGdiplusStarted() || !app || !app->device) return false;
  ShellState().reset_listener_registered = true;
  // The framed menus' pictures and font.
  gui::StartFramedMenus();
  // No cursor yet, the texture filters, and full screen on the adapter's monitor.
  ApplyCursorShape(kShapeNone);
  ReadSetting(*FindSetting(u"TextureFilterMin"));
  ReadSetting(*FindSetting(u"TextureFilterMag"));
  MoveToAdapterMonitor();
  // The menus' and the title's calls, then the story engine.
  frontend::install_toplevel_menu_calls();
  frontend::install_system_menu_calls();
  frontend::install_save_load_calls();
  frontend::install_slot_menus();
  frontend::install_title();
  frontend::install_staff_roll();
  dunsoke::install_effect_test_scene();
  battle::install_battle_script_functions();
  camp::install_camp_system();
  camp::install_dungeon_camp_opening();
  camp::install_caption_strip();
  camp::install_status_panel();
  camp::install_battle_functions();
  script::set_operation_guide_step(&Interface::step_operation_guides);
  // The character models' timer, view, runtime and manager, for the back buffer's size.
  script::StartModelRuntime(static_cast<float>(app->present_parameters.BackBufferWidth),
                            static_cast<float>(app->present_parameters.BackBufferHeight));
  script::StartStoryEngine();
  // The voice switches, then the start script.
  ReadVoiceSwitches();
  script::RunStartScript();
  log_empty_slots();
  ShellState().running = true;
  return true;
}

void SaveOnDisplayLost() {
  LogPrintfA("The display is gone: the game ends.");
  SaveWindowRect();
  if (ShellState().running) WriteSafetyQuit(0);
}

void ShutDown(const bool clean) {
  SetWorkBufferPoolIndex(1);
  RefreshWorkStringBuffer();
  if (clean) WriteSafetyQuit(0);
  script::ShutdownStoryEngine();
  script::ShutdownModelRuntime();
  frontend::release_title_data();  // its textures go before the device
  efEffect::RemoveEffectRuntime();  // after a last clearing of the effects
  field::RemoveFieldScene();
  WindowProc().quitting = true;
  ReleaseCursorResources();
  ReleaseFpsOverlay();
  // An aborted start may leave the main window; the loop's end has destroyed it already.
  if (HWND window = ShellGlobals().MainWindow; window && IsWindow(window)) {
    SaveWindowRect();
    DestroyWindow(window);
  }
  ShellGlobals().MainWindow = nullptr;
  device_fonts::StopFonts();
  DIApplication::Release();
  D3DApplication::Destroy();
  DestroyMusicWindow();
  DirectSound::Shutdown();
  ShellState().running = false;
}

}  // namespace tovrane::shell
