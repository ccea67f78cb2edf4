// The main window procedure on the shell fixture: the main window and the device exist, and
// the neighbours of the procedure are recording stand-ins a test can set up.
#pragma once

#include <string>
#include <vector>

#include "app/process/process.h"
#include "platform/windows/windows.h"
#include "shell/window_proc/window_environment.h"
#include "shell/shell_fixture.h"

namespace shell_test {

// What the stand-in neighbours were asked and what they answer.
struct Neighbours {
  bool disguise = false;
  std::uint32_t flags = 0;
  bool posting_allowed = false;
  bool screenshot_succeeds = true;
  int screenshots = 0;
  int posting_dialogs = 0;
  int disguise_toggles = 0;
  int settings_dialogs = 0;
  int story_commands = 0;
  int slot_commands = 0;
};
Neighbours& Recorded();

// A process on top that records the messages it sees and passes them on.
class RecordingProcess : public tovrane::CProcess {
 public:
  RecordingProcess() : CProcess("Recorder") {}
  int message(HWND, UINT message, WPARAM, LPARAM) override {
    seen.push_back(message);
    return 1;
  }
  std::vector<UINT> seen;
};

class WindowProcTest : public ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(window_, message, wParam, lParam); }
  LRESULT Command(UINT command) { return Send(WM_COMMAND, command, 0); }
  // Whether a WM_COMMAND with this id waits in the queue (it is taken out).
  bool CommandPosted(UINT command);
};

}  // namespace shell_test
