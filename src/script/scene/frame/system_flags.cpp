// The system flags: one row per number with its name, the place of its value and the steps of
// its setter, so that no value is kept twice.
#include "script/scene/frame/system_flags.h"

#include <array>
#include <cstdint>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "script/message/backlog.h"
#include "script/message/message_window.h"
#include "script/message/mode_switches.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

SceneSystemFlags& Flags() { return scene_state().flags; }

// Where a flag's value lives.
enum class Home : std::uint8_t { kWord, kAdvEffect, kMovieSkip, kLowCancel, kSkipRender, kLogSwitch };
// What the setter does besides the store.
enum class FlagStep : std::uint8_t { kNone, kReadOnly, kSkipOff, kInputOff, kBacklog, kToggle, kWindows, kRealtime };

// A row describes a flag but holds no value; the value stays at its home.
struct FlagRow {
  const char* name;
  Home home;
  FlagStep step;
  std::int8_t reset;  // 1, 0, or -1: left alone
};

// The row index is the flag number, so the order must not change: DisableSkip is row 4 because
// callers pass 4. A row left out at the end would still compile, with a null name and a plain word
// as its home.
constexpr std::array<FlagRow, kSystemFlagNumbers> kRows{{
    {"LoadEnable", Home::kWord, FlagStep::kNone, 1},
    {"SaveEnable", Home::kWord, FlagStep::kNone, 0},
    {"RestartEnable", Home::kWord, FlagStep::kNone, 1},
    {"MsgAutoMode", Home::kWord, FlagStep::kNone, 0},
    {"DisableSkip", Home::kWord, FlagStep::kSkipOff, 0},
    {"DisableLog", Home::kWord, FlagStep::kBacklog, 0},
    {"DisableRecord", Home::kWord, FlagStep::kNone, 0},
    {"DisableSystemMenu", Home::kWord, FlagStep::kReadOnly, -1},
    {"DisableInput", Home::kWord, FlagStep::kInputOff, 0},
    {"AdvEffectEnable", Home::kAdvEffect, FlagStep::kNone, -1},
    {"MovieSkip", Home::kMovieSkip, FlagStep::kNone, -1},
    {"DisableSavePoint", Home::kWord, FlagStep::kNone, 0},
    {"DisableSelSkip", Home::kWord, FlagStep::kNone, 0},
    {"SSUploadEnable", Home::kWord, FlagStep::kNone, 0},
    {"MsgSkipFlag", Home::kWord, FlagStep::kToggle, 0},
    {"MsgSkipLowCancel", Home::kLowCancel, FlagStep::kReadOnly, -1},
    {"SkipRender", Home::kSkipRender, FlagStep::kNone, 0},
    {"MsgUpper", Home::kWord, FlagStep::kNone, 0},
    {"FaceRight", Home::kWord, FlagStep::kNone, 0},
    {"MultiMsg", Home::kWord, FlagStep::kWindows, 0},
    {"CancelLoadSkip", Home::kWord, FlagStep::kNone, 0},
    {"EnableRealtimeScene", Home::kWord, FlagStep::kRealtime, 0},
    {"StrictWaitSkipped", Home::kWord, FlagStep::kReadOnly, -1},  // reset: the marker becomes 0
    {"MsgSkipMode", Home::kWord, FlagStep::kToggle, 0},
    {"DisableCtrlSkip", Home::kWord, FlagStep::kNone, 0},
    {"ThumbnailMosaic", Home::kWord, FlagStep::kNone, 0},
    {"DebugMsgFlag", Home::kLogSwitch, FlagStep::kNone, 1},
}};

bool InRange(const int number) { return number >= 0 && number < kSystemFlagNumbers; }

// Gives the raw value, which need not be 0 or 1, so callers compare it with 1. The number indexes
// the table unchecked and must already be in range.
std::int32_t Read(const int number) {
  switch (kRows[static_cast<std::size_t>(number)].home) {
    case Home::kAdvEffect: return Settings().AdvEffectEnable;
    case Home::kMovieSkip: return Settings().MovieSkip;
    case Home::kLowCancel: return Settings().MsgSkipLowCancel;
    case Home::kSkipRender: return ShellState().skip_draw;
    case Home::kLogSwitch: return GetLogSwitch();
    case Home::kWord: break;
  }
  return *system_flag(number);
}

void Store(const int number, const std::int32_t value) {
  switch (kRows[static_cast<std::size_t>(number)].home) {
    case Home::kAdvEffect: Settings().AdvEffectEnable = value; return;
    case Home::kMovieSkip: Settings().MovieSkip = value; return;
    case Home::kLowCancel: return;
    case Home::kSkipRender:
      // Both frame switches move together, though Read looks only at skip_draw.
      ShellState().skip_draw = value;
      ShellState().extra_frame = value;
      return;
    case Home::kLogSwitch: SetLogSwitch(value); return;
    case Home::kWord: *system_flag(number) = value; return;
  }
}

// Skip mode off at once (the disabling flags must not be refused by the toggle).
void SkipOff() {
  // Written directly, because the setter would send 14 and 23 through the toggle.
  Flags().MsgSkipMode = 0;
  Flags().MsgSkipFlag = 0;
}

// The setter's own steps; false when the flag must not be stored.
bool RunStep(const int number, const bool value) {
  // Taken before the store, so the steps below can compare the old value with the wanted one.
  const std::int32_t current = Read(number);
  switch (kRows[static_cast<std::size_t>(number)].step) {
    case FlagStep::kReadOnly: return false;
    // Runs for either value: clearing DisableSkip ends skip mode as well.
    case FlagStep::kSkipOff: SkipOff(); return true;
    case FlagStep::kInputOff:
      Flags().MsgAutoMode = 0;
      SkipOff();
      return true;
    case FlagStep::kBacklog:
      // Depends on the old value alone: going from 0 to 1 leaves the backlog open, while any call
      // made with the flag already set closes it.
      if (current != 0) backlog_close();
      return true;
    case FlagStep::kToggle:
      // The toggle flips the state, so it runs only on a difference: with the flag at 1, asking
      // for true does nothing. Returning false keeps the setter from overwriting what the toggle
      // decided.
      if ((current == 1) != value) scene_toggle_skip();
      return false;
    case FlagStep::kWindows:
      if ((current == 1) != value) message_window_pair_reset();
      return true;
    case FlagStep::kRealtime:
      // Both stamps get the same time, so no time has passed between them at the start. Setting
      // the flag again while it is on restarts them; clearing it leaves them alone.
      if (value) realtime_stamps().previous = realtime_stamps().start = GetHighResolutionTime();
      return true;
    case FlagStep::kNone: return true;
  }
  return true;
}

}  // namespace

const char* system_flag_name(const int number) {
  return InRange(number) ? kRows[static_cast<std::size_t>(number)].name : nullptr;
}

bool set_system_flag(const int number, const bool value) {
  if (!InRange(number)) return false;
  // Read before the steps and the store, since afterwards the old state is gone. A false result
  // can thus mean that the flag was off or that nothing was stored here.
  const bool was_on = Read(number) == 1;
  if (!RunStep(number, value)) return false;
  Store(number, value ? 1 : 0);
  return was_on;
}

bool get_system_flag(const int number) {
  if (!InRange(number)) return false;
  // The marker means set at -1, which the comparison with 1 below would report as off.
  if (number == 22) return Flags().StrictWaitSkipped == -1;
  return Read(number) == 1;
}

void reset_system_flag(const int number) {
  if (!InRange(number)) return;
  // The row is read-only, so the setter would refuse this; the marker is written directly.
  if (number == 22) {
    Flags().StrictWaitSkipped = 0;
    return;
  }
  const std::int8_t reset = kRows[static_cast<std::size_t>(number)].reset;
  // Going through the setter runs the flag's steps too: resetting 14 while skip mode is on calls
  // the toggle, and resetting 8 also ends auto mode.
  if (reset >= 0) set_system_flag(number, reset == 1);
}

// Any setting other than exactly 1 counts as effects off.
bool is_effect_skip() { return get_system_flag(14) || Settings().AdvEffectEnable != 1; }

bool story_skip_mode() { return Flags().MsgSkipFlag == 1; }
// Bypasses the setter, which loses nothing because the MsgAutoMode row has no step.
void story_clear_auto_mode() { Flags().MsgAutoMode = 0; }

}  // namespace tovrane::script
