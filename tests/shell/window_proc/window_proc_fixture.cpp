#include "shell/window_proc/window_proc_fixture.h"

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "app/input/text_input.h"
#include "app/typed_text.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/window_proc/main_window_proc.h"

namespace shell_test {

Neighbours& Recorded() {
  static Neighbours neighbours;
  return neighbours;
}

void WindowProcTest::SetUp() {
  ShellTest::SetUp();
  // A fresh record keeps counts and answers of an earlier test out of this one.
  Recorded() = Neighbours{};
  using tovrane::shell::RegisterShellDialogs;
  tovrane::shell::WindowEnvironment& e = tovrane::shell::GetWindowEnvironment();
  e = tovrane::shell::DefaultWindowEnvironment();
  e.disguise_active = [] { return Recorded().disguise; };
  // An active disguise stays available so that it can be lifted again. Otherwise the type set for
  // the current screen mode decides: in a window with WindowDisguiseType 0 the answer is no,
  // whatever the full-screen type is.
  e.disguise_available = [] {
    const tovrane::SettingsRecord& s = tovrane::Settings();
    return Recorded().disguise || (tovrane::ShellState().windowed ? s.WindowDisguiseType : s.FullScreenDisguiseType) != 0;
  };
  e.toggle_disguise = [] {
    ++Recorded().disguise_toggles;
    Recorded().disguise = !Recorded().disguise;
  };
  e.system_flags = [] { return Recorded().flags; };
  e.allows_posting = [] { return Recorded().posting_allowed; };
  e.capture_screenshot = [](std::u16string* path) {
    ++Recorded().screenshots;
    *path = u"ss/shot.png";
    return Recorded().screenshot_succeeds;
  };
  e.open_posting_dialog = [](const std::string&) { ++Recorded().posting_dialogs; };
  e.open_settings_dialog = [](UINT) { ++Recorded().settings_dialogs; };
  e.skip_mode_command = [] { ++Recorded().story_commands; };
  e.auto_mode_command = [] { ++Recorded().story_commands; };
  e.backlog_command = [] { ++Recorded().story_commands; };
  e.slot_command = [](UINT, int, int) { ++Recorded().slot_commands; };
  e.restart_confirmation = [] {};
  RegisterShellDialogs();
  StartWindowAndDevice();
  platform::test::ClearShellExecuteCalls();
}

void WindowProcTest::TearDown() {
  tovrane::shell::GetWindowEnvironment() = tovrane::shell::DefaultWindowEnvironment();
  // The procedure keeps its state outside the window, so it would otherwise carry over to the next
  // test's window.
  tovrane::shell::WindowProc() = tovrane::shell::WindowProcState{};
  tovrane::ClearTypedText();
  tovrane::CurrentTextInput().reset();
  platform::test::ClearShellExecuteCalls();
  ShellTest::TearDown();
}

// Empties the queue of every WM_COMMAND, not just the one asked for, so a second call for another
// id finds nothing. The id is in the low word of wParam.
bool WindowProcTest::CommandPosted(UINT command) {
  MSG msg{};
  bool found = false;
  while (PeekMessageW(&msg, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) found |= LOWORD(msg.wParam) == command;
  return found;
}

}  // namespace shell_test
