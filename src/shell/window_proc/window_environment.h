// What the main window procedure reaches outside the shell: the window disguise, the system
// menus, the story engine, screenshots and the shell dialogs that libraries above the shell
// bring. A slot nobody filled answers "nothing there" (no disguise, nothing open, nothing allowed)
// or stays empty where a menu entry would have nothing to open. Tests put their own slots in and
// restore the defaults.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

struct WindowEnvironment {
  // ---- Window disguise ---------------------------------------------------------------------
  bool (*disguise_active)();
  // A disguise may be toggled now (one is active, or the display mode's disguise type is set).
  bool (*disguise_available)();
  // Sees every message first; 0 makes the procedure return 0.
  LRESULT (*disguise_message_hook)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // WM_CLOSE under a disguise: 1 cancel, 2 close as without one, other: close at once.
  int (*disguise_close)();
  // The show command to use instead of `command`: the active (or prepared) disguise's answer,
  // else the command itself.
  int (*disguise_show_command)(int command);
  void (*toggle_disguise)();
  // ---- System menus ------------------------------------------------------------------------
  // A save or load command with its question (1 ask, -1 never, 0 as the slot asks) and its
  // notice (-1 none); with the return to the title, empty while there is nothing to open: their
  // menu entries are greyed and the commands do nothing.
  void (*slot_command)(UINT command, int ask, int notify);
  void (*restart_confirmation)();
  // Asks whether to quit; posts 0x40A to the main window when the answer is yes.
  void (*quit_confirmation)(HWND window);
  bool (*system_menu_may_open)();
  bool (*open_system_menu)();
  bool (*system_menu_message_box_open)();
  bool (*quit_refused)();
  bool (*top_level_menu_open)();
  // ---- Story engine ------------------------------------------------------------------------
  void (*skip_mode_command)();
  void (*auto_mode_command)();
  void (*backlog_command)();
  bool (*skip_mode_running)();
  std::uint32_t (*system_flags)();  // bit n = the engine's system flag n
  bool (*message_log_has_messages)();
  bool (*message_system_busy)();
  bool (*allows_posting)();
  bool (*quick_save_exists)();
  void (*scan_save_slots)(HMENU menu);
  void (*report_state)();  // Shift + Print Screen: the story state into the debug trace
  void (*stop_voices)(bool paused);
  void (*restart_story)();
  bool (*framed_menus_idle)();
  // ---- Shell dialogs and services ------------------------------------------------------------
  // Saves a screenshot with an automatic name; true with its path.
  bool (*capture_screenshot)(std::u16string* path);
  void (*open_settings_dialog)(UINT command);
  void (*open_posting_dialog)(const std::string& path);
  void (*open_about_dialog)(HWND owner);
  void (*send_support_mail)(HWND owner);
};

WindowEnvironment& GetWindowEnvironment();
WindowEnvironment DefaultWindowEnvironment();

// The story engine's system flags used by the menus.
inline constexpr std::uint32_t kFlagLoadAllowed = 1u << 0;
inline constexpr std::uint32_t kFlagSaveAllowed = 1u << 1;
inline constexpr std::uint32_t kFlagReturnToTitle = 1u << 2;
inline constexpr std::uint32_t kFlagAutoMode = 1u << 3;
inline constexpr std::uint32_t kFlagNoSkip = 1u << 4;
inline constexpr std::uint32_t kFlagNoBacklog = 1u << 5;
inline constexpr std::uint32_t kFlagBusy = 1u << 8;

}  // namespace tovrane::shell
