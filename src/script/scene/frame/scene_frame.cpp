// The story scene's frame in its fixed order: countdowns, wheel, effects, the hand-off to the
// process below, the inputs, the timed texts, the gate and the script step, then the tail that
// runs in every case.
#include "script/scene/frame/scene_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "app/typed_text.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/d3d_application.h"
#include "device/input/input_state.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/message/mode_switches.h"
#include "script/message/message_timing.h"
#include "script/message/mode_indicator.h"
#include "script/message/message_window.h"
#include "script/protocol/script_process.h"
#include "script/protocol/script_stack.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/entry/story_reset.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame_steps.h"
#include "script/scene/links/stand_touch.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/scene/text/text_target.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/sound/back_voices.h"
#include "script/viewer/variable_viewer.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::script {

std::int32_t script_step_hold = 0;

SceneFrameState& scene_frame_state() {
  static SceneFrameState state;
  return state;
}

namespace {

constexpr std::int32_t kEffectFrameGroups = static_cast<std::int32_t>(0x80000000u);

bool IsName(const CProcess* process, const char* name) { return process && process->name == name; }

void CountDowns(FrameInput& f) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (waits.advance_block_time > 0.0) {
    waits.advance_block_time -= f.dt;
    f.changed = true;
  }
  if (s.wheel_block_time > 0.0) s.wheel_block_time -= f.dt;
}

// Something stands over the page and takes the player's input: a camp that runs the scene under
// it (it holds the script step), another process on top, or a top-level menu (a question, the
// save and load menus).
bool PageCovered() {
  return script_step_hold > 0 || !IsTopProcess(CScriptProcess::kName) || top_menu_open();
}

void SumWheel(const FrameInput& f) {
  StorySceneState& s = scene_state();
  // Only while the shell's mouse-wheel switch is on.
  if (Settings().WheelEnable == 0 || !f.in || f.in->wheel_threshold <= 0) return;
  if (s.flags.DisableInput == 1 || f.changed || system_menu_is_open() || PageCovered())
    s.wheel_sum = f.in->wheel_offset;
  else
    s.wheel_sum += f.in->mouse_state.wheel;
}

void RunEffects(const double dt) {
  core::update_effect_view();
  core::apply_effect_lights();
  {
    const core::effect_group_scope_t scope(kEffectFrameGroups, core::effect_table_state().join_group_2 != 0);
    core::update_all_effects(dt);
  }
  auto& view = core::effect_table_state().view_changed;
  if (view[0] != 0) view[0] = view[1] = 0;
}

std::uint32_t Milliseconds(const double dt) {
  if (!(dt > 0.0)) return 0;
  const double ms = std::trunc(dt * 1000.0);
  if (!(ms < 4294967295.0)) return 0xFFFFFFFFu;
  return ms < 1.0 ? 1u : static_cast<std::uint32_t>(ms);
}

void VariableViewer() {
  if (!ShellState().windowed || variable_viewer().window || !TypedTextEndsWith("plumwoad")) return;
  ClearTypedText();
  open_variable_viewer(ShellGlobals().MainWindow);
}

void WaitIndicator() {
  if (wait_indicator().sprite || (enter_cursor_flags() & 1u) != 0) return;
  begin_message_draw();
  create_enter_cursor();
}

void HandOff(const double dt) {
  // The walk calls nothing until it has found its process, which it holds while it advances.
  const std::vector<CProcess*>& stack = ProcessStack();
  for (std::size_t i = stack.size(); i-- > 0;) {
    CProcess* const process = stack[i];
    if (!process) continue;
    if (!process->alive) return;
    if (IsName(process, CScriptProcess::kName) || IsName(process, "SystemMenu")) continue;
    process->AddRef();
    process->advance(dt);
    process->Release();
    return;
  }
}

// The device's transforms as the application keeps them (the models' step may have changed them).
void RestoreTransforms() {
  if (const D3DApplication* app = GetD3DApplication(); app && app->device) {
    D3D_SetTransform(D3DTS_PROJECTION, &app->projection);
    D3D_SetTransform(D3DTS_VIEW, &app->view);
    D3D_SetTransform(D3DTS_WORLD, &app->world);
  }
}

void Presentation(const double dt) {
  model_reaction_step(dt);
  RestoreTransforms();
  check_stand_touches(dt);
}

void SkipByPad(FrameInput& f) {
  if (f.changed || system_menu_is_open() || !f.in || !f.pad(3)) return;
  scene_toggle_skip();
  f.changed = true;
}

// The skip key's hold; `held` is false while the page takes no input.
void EvaluateSkip(FrameInput& f, const bool held) {
  StorySceneState& s = scene_state();
  const std::int32_t skip = held ? 1 : 0;
  if (skip != s.flags.MsgSkipFlag) f.changed = true;
  s.flags.MsgSkipFlag = skip;
  if (skip) {
    if (s.flags.MsgAutoMode != 0) f.changed = true;
    s.flags.MsgAutoMode = 0;
    s.window_fade = 0.0f;
  } else {
    s.window_fade = static_cast<float>(std::max(0.0, s.window_fade - f.dt));
  }
}

void MousePosition(FrameInput& f) {
  f.inside = false;
  f.cursor = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
  if (!f.active) return;
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(ShellGlobals().MainWindow, &point);
  f.cursor = point;
  RECT client{};
  GetClientRect(ShellGlobals().MainWindow, &client);
  f.inside = point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
}

void Tail(const double dt) {
  update_scene_objects(dt);
  advance_window_sprites(dt);
  end_message_draw();
  update_snapshot_state();
  std::vector<std::int32_t> channels;
  for (const auto& [number, channel] : voice_players()) channels.push_back(number);
  for (const std::int32_t number : channels) back_voice_step(number, dt);
  const CProcess* const top = GetTopProcess();
  if (top && !IsName(top, CScriptProcess::kName) && !IsName(top, "SystemMenu")) {
    reset_message_windows(!IsName(top, "Camp"));
    scene_frame_state().input_latch = true;
  }
  if (scene_waits().load_request >= 0) load_requested_slot();
  if (scene_waits().restart_request) restart_script();
}

// The frame's inputs and the script-step gate; false when the frame goes to the tail before the script step.
bool InputsAndGate(CScriptProcess& process, FrameInput& f) {
  VariableViewer();
  WaitIndicator();
  HandOff(f.dt);
  Presentation(f.dt);
  // While covered the page takes no input, nor, once the cover goes, anything held by then.
  const bool covered = PageCovered();
  if (covered) {
    scene_frame_state().input_latch = true;
  } else {
    frame_pad_keys(f);
    SkipByPad(f);
  }
  EvaluateSkip(f, !covered && skip_key_active());
  MousePosition(f);
  if (!covered) frame_latch_release(f);
  frame_message_system(f);
  const bool takes_input = !scene_frame_state().input_latch;
  if (takes_input) frame_cancel_input(process, f);
  bool stick_pressed = false;
  frame_stick_edge(f, &stick_pressed);
  if (takes_input) frame_advance_input(f, stick_pressed);
  frame_timed_texts(f);
  if (takes_input) frame_hide_input(f);
  return frame_gate(f);
}

void ScriptStep() {
  SceneWaits& waits = scene_waits();
  waits.page_wait_pending = 0;
  waits.auto_wait_ms = 0;
  save_read_history_if_due();
  refresh_variable_viewer();
  RunScript();
}

}  // namespace

int scene_frame_advance(CScriptProcess& process, const double dt) {
  FrameInput f;
  f.in = DIApplication::Instance();
  f.dt = dt;
  f.active = GetActiveWindow() == ShellGlobals().MainWindow;
  for (const int action : {1, 4, 5}) f.custom[action] = GetCustomKey(action);
  CountDowns(f);
  SumWheel(f);
  RunEffects(dt);
  f.ms = Milliseconds(dt);
  const HWND active = GetActiveWindow();
  if (!active || active == ShellGlobals().MainWindow) {
    if (InputsAndGate(process, f)) ScriptStep();
  }
  Tail(f.dt);
  return 1;
}

int CScriptProcess::advance(const double seconds) { return scene_frame_advance(*this, seconds); }

void skip_scene_time(double seconds) {
  // A script's span: NaN and negative spans pass over nothing, and one hour at most keeps the
  // objects' step-by-step catch-up short.
  constexpr double kLongestSkip = 3600.0;
  seconds = seconds > 0.0 ? std::min(seconds, kLongestSkip) : 0.0;
  StorySceneState& s = scene_state();
  if (s.fast_forward) {
    // A replay only counts the time it passes over.
    s.wait_total += seconds;
    return;
  }
  RunEffects(seconds);
  HandOff(seconds);
  model_reaction_step(seconds);
  RestoreTransforms();
  update_scene_objects(seconds);
}

namespace test {
void ResetSceneFrame() {
  scene_frame_state() = {};
  enter_cursor_flags() = 0;
  script_step_hold = 0;
  scene_frame_doubles() = {};
}

SceneFrameDoubles& scene_frame_doubles() {
  static SceneFrameDoubles doubles;
  return doubles;
}
}  // namespace test

}  // namespace tovrane::script
