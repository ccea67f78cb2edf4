// The window, version and program-control commands.
#include "script/bindings/window_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/strings.h"
#include "platform/windows/messages.h"
#include "script/bindings/command_texts.h"
#include "script/protocol/script_stack.h"
#include "script/save/memory_variables.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/scene/scene_hooks.h"
#include "script/state/scene_waits.h"
#include "tlib/rounding.h"
#include "tlib/sys/system_helpers.h"

namespace {

using tovrane::truncate_to_int32;

// The packed word without a version record.
constexpr int kVersionWithoutRecord = 256;
// The shell's screen modes.
constexpr int kWindowed = 0;
constexpr int kExclusiveFullScreen = 1;

// The most recently written save slot of the whole table (read from the disk when the table is
// stale), or -1 without any save.
std::int32_t NewestSaveSlot() {
  tovrane::script::refresh_slot_table(false);
  return tovrane::script::newest_used_slot(0, tovrane::script::kSlotCount);
}

bool InTable(const std::int32_t slot) { return slot >= 0 && slot < tovrane::script::kSlotCount; }

// The WM_COMMAND word of the slot's command (first_command + slot, 0 outside the table); the high
// half tells the window the mode's sign.
WPARAM SlotCommandWord(const UINT first_command, const std::int32_t slot, const std::int32_t mode) {
  const UINT command = InTable(slot) ? first_command + static_cast<UINT>(slot) : 0;
  const WORD mode_word = mode < 0 ? 0x7F01 : (mode > 0 ? 0x7F00 : 0);
  return MAKEWPARAM(static_cast<WORD>(command), mode_word);
}

// Posted: the save or load runs when the window handles the command, after the script step.
void PostSlotCommand(const UINT first_command, const std::int32_t slot, const double mode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  if (window) PostMessageW(window, WM_COMMAND, SlotCommandWord(first_command, slot, truncate_to_int32(mode)), 0);
}

}  // namespace

int window_cmd_client_width() { return tovrane::ShellState().client_width; }
int window_cmd_client_height() { return tovrane::ShellState().client_height; }
int window_cmd_client_width_base() { return tovrane::LogicalScreenWidth; }
int window_cmd_client_height_base() { return tovrane::LogicalScreenHeight; }

int window_cmd_visual_width() {
  const RECT& picture = tovrane::ShellGlobals().ScreenRect;
  return picture.right - picture.left;
}

int window_cmd_visual_height() {
  const RECT& picture = tovrane::ShellGlobals().ScreenRect;
  return picture.bottom - picture.top;
}

int window_cmd_get_version() {
  const VS_FIXEDFILEINFO* const version = GetFileVersionInfoCached();
  if (!version) return kVersionWithoutRecord;
  const int major = HIWORD(version->dwProductVersionMS);
  const int minor = LOWORD(version->dwProductVersionMS);
  const int third = HIWORD(version->dwProductVersionLS);
  return std::min(major, 255) * 256 + std::min(minor * 10 + third, 255);
}

bool window_cmd_is_hscene_skip() { return tovrane::Settings().HSceneSkip != 0; }

bool window_cmd_is_full_screen() { return tovrane::ShellState().windowed == 0; }

void window_cmd_set_memory(const char* const name) {
  std::u16string seen = tovrane::script::command_texts::Wide(name);
  if (seen.empty()) {
    // The stack keeps each script's file name without folder and extension.
    const std::optional<std::u16string> running = tovrane::script::ScriptNameAt(0);
    if (!running) return;
    seen = *running;
  }
  tovrane::script::set_me_flag(platform::Utf16ToUtf8(seen));
}

void window_cmd_init_var(const bool value) { tovrane::script::init_script_vars(value, false); }

bool window_cmd_export_menu() { return false; }
bool window_cmd_is_available_export() { return false; }

void window_cmd_save_game_file(const double slot, const double mode) {
  PostSlotCommand(tovrane::script::kSaveSlotId, truncate_to_int32(slot), mode);
}

void window_cmd_load_game_file(const double slot, const double mode) {
  std::int32_t number = truncate_to_int32(slot);
  if (number == -1) number = NewestSaveSlot();
  PostSlotCommand(tovrane::script::kLoadSlotId, number, mode);
}

void window_cmd_load_game_data(const double slot) {
  std::int32_t number = truncate_to_int32(slot);
  if (number < 0) number = NewestSaveSlot();
  if (!InTable(number)) return;
  tovrane::script::scene_waits().load_request = number;
}

void window_cmd_change_screen() {
  tovrane::SetScreenMode(tovrane::ShellState().windowed ? kExclusiveFullScreen : kWindowed);
}
