// One frame, in its fixed order.
#include "shell/frame/run_frame.h"

#include <new>
#include <string>

#include "app/pad_system_menu.h"
#include "app/process/process.h"
#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "app/top_level_draw.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "device/ui/balloon.h"
#include "gui/framed_menu_frame.h"
#include "gui/widget_registry_frame.h"
#include "platform/kernel/float_control.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "shell/cursor/fps_overlay.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/frame/blend_states.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/frame_time.h"
#include "shell/frame/process_step.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::shell {
namespace {

constexpr int kWindowed = 0;
constexpr int kExclusiveFullScreen = 1;

bool WindowCanShowFrames() {
  const HWND window = ShellGlobals().MainWindow;
  return !IsIconic(window) && IsWindowVisible(window);
}

// A device that needs a reset, or a screen-mode switch that failed, falls back to the other
// kind of mode; only a failed switch tells the user. False when the device is lost.
bool CheckDevice(IDirect3DDevice9Ex* device) {
  ShellStateRecord& state = ShellState();
  const HRESULT level = device->TestCooperativeLevel();
  if (level >= 0 && state.failed_screen_mode_switch == 0) return true;
  if (level == D3DERR_DEVICELOST) return false;
  int fallback;
  if (state.failed_screen_mode_switch == -1) fallback = kExclusiveFullScreen;
  else if (state.failed_screen_mode_switch == +1) fallback = kWindowed;
  else fallback = state.windowed == 0 ? kExclusiveFullScreen : kWindowed;
  // Through the call-up interface, which the shell fills with its own switch and cursor.
  tovrane::SetScreenMode(fallback);
  tovrane::SetCursorShape(4);
  if (state.failed_screen_mode_switch != 0) {
    state.failed_screen_mode_switch = 0;
    PostMessageW(ShellGlobals().MainWindow, kScreenModeErrorMessage, 0, fallback);
  }
  return true;
}

void AdvanceEverything(const double seconds, const bool advance) {
  const FrameEnvironment& env = GetFrameEnvironment();
  if (DIApplication* input = DIApplication::Instance()) input->running_time += seconds;
  if (advance) PollPadSystemMenu();
  env.update_all_sprites(seconds);
  AdvancePlanes(seconds);
  gui::AdvanceFramedMenus(seconds);
  gui::AdvanceWidgetRegistry(seconds);
  CBalloon::ClearDrawnFlags();
}

void DrawTopProcess(IDirect3DDevice9Ex* device) {
  if (!GetFrameEnvironment().script_stack_running()) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    return;
  }
  CProcess* top = GetTopProcess();
  if (top && top->draw_flag) top->draw();
}

// The save thumbnail shows the scene as the top process drew it, before the planes, sprites and
// menus go over it; under the system menu the top process draws the menu's frozen backdrop, so
// the thumbnail waits until the menu has closed.
void CaptureSaveThumbnail() {
  const FrameEnvironment& env = GetFrameEnvironment();
  if (TopProcessName() == "SystemMenu") return;
  if (env.save_thumbnail_requested()) env.capture_save_thumbnail();
}

void Reset2DStates(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  SetAlphaBlendStates(device);
}

void DrawEverything(IDirect3DDevice9Ex* device) {
  const FrameEnvironment& env = GetFrameEnvironment();
  ++ShellState().draws;
  DrawTopProcess(device);
  CaptureSaveThumbnail();
  Reset2DStates(device);
  SetAlphaBlendStates(device);
  DrawPlanes();
  env.draw_listed_sprites();
  gui::DrawFramedMenus();
  gui::DrawWidgetRegistry();
  CBalloon::DrawAll();
  if (!TopLevelDrawListEmpty() && !env.top_level_menu_open()) DrawTopLevelList();
}

// Frames per second over windows of a little more than one second.
void CountFrame(const double now) {
  ShellStateRecord& state = ShellState();
  if (state.fps_window_start == 0.0) state.fps_window_start = now;
  DrawFpsOverlay();
  if (now - state.fps_window_start > 1.0) {
    state.fps_last_frames = state.fps_frames;
    state.fps_frames = 1;
    state.fps_last_length = now - state.fps_window_start;
    state.fps_window_start = now;
  } else {
    ++state.fps_frames;
  }
}

void EndScene(IDirect3DDevice9Ex* device) {
  const HRESULT hr = device->EndScene();
  if (FAILED(hr)) LogPrintfA("D3D_EndScene %s", GetHResultText(hr));
}

void Present() {
  D3DApplication* app = GetD3DApplication();
  if (!app || !app->device) {
    LogPrintfA("D3D_Present %s", GetHResultText(E_FAIL));
    return;
  }
  const HRESULT hr = app->device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  if (SUCCEEDED(hr)) return;
  LogPrintfA("%s: %s", "D3DApplication::Present", GetHResultText(hr));
  if (hr == D3DERR_DRIVERINTERNALERROR) D3DApplication::Reset(&app->present_parameters);
  else LogPrintfA("D3D_Present %s", GetHResultText(hr));
}

// One frame's steps in their order.
void RunFrameSteps(const bool advance) {
  ShellStateRecord& state = ShellState();
  const FrameEnvironment& env = GetFrameEnvironment();
  std::string top_name = TopProcessName();
  if (state.pause == 0 && env.disguise_active()) state.pause = 1;

  const FrameTiming timing = MeasureFrameTime(advance);
  IDirect3DDevice9Ex* device = GetD3DDevice();
  if (!device || !WindowCanShowFrames()) return;
  const double seconds = ProcessFrameTime(timing.elapsed, advance);
  if (!CheckDevice(device)) return;

  AdvanceEverything(seconds, advance);
  device->BeginScene();
  RunProcessStep(seconds, top_name);
  // The process step may have replaced the device (a reset by a screen).
  device = GetD3DDevice();
  if (!device) return;
  if (state.skip_draw != 0) {
    state.skip_draw = 0;
    EndScene(device);
    return;
  }
  DrawEverything(device);
  state.single_step = 0;
  CountFrame(timing.now);
  UpdateMouseCursor(seconds);
  GlideCursor(seconds);
  DrawSoftwareCursor();
  const bool present = env.disguise_active() ? env.disguise_final_draw() : true;
  EndScene(device);
  if (present) Present();
}

// A frame whose allocation failed (a script may hold nearly every byte): what it drew is dropped
// and the next frame starts afresh; even the line may find no memory.
void SkipFrameWithoutMemory() {
  if (IDirect3DDevice9Ex* const device = GetD3DDevice()) device->EndScene();  // fails when none began
  try {
    LogLineA("frame skipped: out of memory");
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void RunFrame(const bool advance) {
  try {
    RunFrameSteps(advance);
  } catch (const std::bad_alloc&) {
    SkipFrameWithoutMemory();
  }
}

void RunFrameWithPrecision(const bool advance) {
  unsigned int saved = 0;
  const bool saved_ok = _controlfp_s(&saved, _PC_53, _MCW_PC) == 0;
  RunFrame(advance);
  if (ShellState().extra_frame != 0) {
    ShellState().extra_frame = 0;
    RunFrame(advance);
  }
  unsigned int ignored;
  if (saved_ok) _controlfp_s(&ignored, saved, _MCW_PC);
}

}  // namespace tovrane::shell
