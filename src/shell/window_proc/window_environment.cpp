// The window procedure's neighbours as this build has them: the window disguises, the top-level
// menus, the system menu and its message boxes of the front end, the save, load, restart and quit
// questions, the save slots, the story engine's switches, backlog, flags, log and posting
// permission, screenshots and their posting, and "nothing there" for the rest.
#include "shell/window_proc/window_environment.h"

#include "frontend/disguise/disguise.h"
#include "frontend/frame_services.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/save_load_operations.h"
#include "frontend/menus/system_menu.h"
#include "script/message/mode_switches.h"
#include "script/save/slot_menu.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/frame/system_flags.h"
#include "script/scene/frame/story_dump.h"
#include "script/story_menu_services.h"
#include "shell/dialogs/screenshot_post_dialog.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/screenshot/screenshot.h"
#include "shell/window_proc/main_window_proc.h"

namespace tovrane::shell {
namespace {
void SlotCommand(UINT command, int ask, int notify) {
  frontend::command_save_load(static_cast<int>(command), ask, notify);
}
void AskQuit(HWND) { frontend::quit_with_confirmation(); }
void NoPause(bool) {}
// The story engine's system flag "SSUploadEnable".
bool PostingAllowed() { return script::get_system_flag(13); }
bool AllIdle() { return true; }
}  // namespace

WindowEnvironment DefaultWindowEnvironment() {
  return WindowEnvironment{
      .disguise_active = frontend::DisguiseActive,
      .disguise_available = frontend::disguise_available,
      .disguise_message_hook = frontend::DisguiseMessageHook,
      .disguise_close = frontend::DisguiseCloseDecision,
      .disguise_show_command = frontend::DisguiseShowCommand,
      .toggle_disguise = frontend::ToggleDisguise,
      .slot_command = SlotCommand,
      .restart_confirmation = frontend::restart_with_confirmation,
      .quit_confirmation = AskQuit,
      .system_menu_may_open = frontend::may_toggle_system_menu,
      .open_system_menu = frontend::toggle_system_menu,
      .system_menu_message_box_open = frontend::message_box_open,
      .quit_refused = frontend::quit_box_open,
      .top_level_menu_open = frontend::TopLevelMenuOpen,
      .skip_mode_command = script::scene_toggle_skip,
      .auto_mode_command = script::scene_toggle_auto,
      .backlog_command = script::StoryBacklogCommand,
      .skip_mode_running = script::StorySkipModeRunning,
      .system_flags = script::StorySystemFlags,
      .message_log_has_messages = script::StoryLogHasMessages,
      .message_system_busy = script::StoryMessageSystemBusy,
      .allows_posting = PostingAllowed,
      .quick_save_exists = script::quick_save_exists,
      .scan_save_slots = script::scan_save_slots,
      .report_state = script::dump_story_state,
      .stop_voices = NoPause,
      .restart_story = script::restart_script,
      .framed_menus_idle = AllIdle,
      .capture_screenshot = CaptureScreenshotAutomatic,
      .open_settings_dialog = OpenSettingsDialog,
      .open_posting_dialog = OpenScreenshotPostDialog,
      .open_about_dialog = ShowAboutDialog,
      .send_support_mail = SendSupportMail,
  };
}

WindowEnvironment& GetWindowEnvironment() {
  static WindowEnvironment environment = DefaultWindowEnvironment();
  return environment;
}

}  // namespace tovrane::shell
