// Calls from the engine libraries up into the program's shell. The shell fills the record at
// start-up; an empty slot makes its call do nothing (and answer the neutral value), so the
// libraries and their tests run without the shell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane {

// The scripts' reply buffer of the information server: a reply of 4,096 bytes comes back whole.
inline constexpr std::size_t kScriptReplyBufferSize = 4097;

struct ShellCallTable {
  // Chooses the mouse cursor shape; 4 refreshes the cursor at once.
  void (*set_cursor_shape)(int shape) = nullptr;
  // The shape currently requested.
  int (*get_cursor_shape)() = nullptr;
  // Wraps a modal dialog: true before it shows, false after it closes.
  HRESULT (*enable_dialog_box)(bool on) = nullptr;
  // Switches to screen mode 0 (windowed), 1 (exclusive full screen) or 2 (borderless); 1 when
  // the switch was done.
  std::uint8_t (*set_screen_mode)(int mode) = nullptr;
  // Asks the information server for a path with an extra query (either may be null); 1 with
  // the reply in `reply` (kScriptReplyBufferSize bytes: at most 4,096 and a terminating zero),
  // else 0.
  int (*request_info_server)(const char* path, const char* query, char* reply) = nullptr;
  // Asks the update server whether a newer release exists.
  bool (*check_update)() = nullptr;
  // Opens the settings dialog on the page of a menu command.
  void (*open_settings_dialog)(UINT command) = nullptr;
};

// Installs the shell's calls (a copy); an empty table restores the do-nothing calls.
void SetShellCalls(const ShellCallTable& calls);
const ShellCallTable& GetShellCalls();

void SetCursorShape(int shape);
// The shell's requested shape; without a shell, the last shape set through SetCursorShape.
int GetCursorShape();
HRESULT EnableDialogBox(bool on);         // S_OK without a shell
std::uint8_t SetScreenMode(int mode);     // 0 without a shell
int RequestInfoServerReply(const char* path, const char* query, char* reply);  // 0 without a shell
bool CheckUpdateAvailable();  // false without a shell
void OpenSettings(UINT command);  // nothing without a shell

}  // namespace tovrane
