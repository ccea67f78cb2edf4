// The frame-loop test fixture.
#include "frame_loop_fixture.h"

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3d9/d3d9.h"
#include "platform/windows/windows.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/run_frame.h"
#include "support/app_device.h"
#include "support/test_window.h"

namespace frame_test {

// Gives the frame-loop tests a shell whose surroundings they control: processes that record their
// steps, and fake functions that answer from the one Fakes record behind TheFakes. SetUp clears
// that record, opens the window and then the device, and points the frame environment and the
// shell's calls at the fakes. A test then moves the clock through FrameAt and reads back what
// happened through AdvancesOf and TakePosted. TearDown undoes this, because the environment, the
// shell state and the process stack outlive a single test.
int TestProcess::advance(const double seconds) {
  TheFakes().events.push_back({"advance " + name, seconds});
  // Copied before the callback runs, because on_advance may delete this object and result_ with
  // it.
  const int result = result_;
  if (on_advance) on_advance(this);  // may end this process: touch nothing afterwards
  return result;
}

int TestProcess::draw() {
  TheFakes().events.push_back({"draw " + name, 0.0});
  return 1;
}

Fakes& TheFakes() {
  static Fakes fakes;
  return fakes;
}

namespace {
double fake_now() { return TheFakes().now; }
// Ignores the requested length. The clock moves by sleep_advances, which is zero by default, so
// time stands still during a sleep unless a test sets it.
void fake_sleep(DWORD) {
  ++TheFakes().sleeps;
  TheFakes().now += TheFakes().sleep_advances;
}
bool fake_script_running() { return TheFakes().script_running; }
bool fake_disguise() { return TheFakes().disguise; }
bool fake_menu_open() { return TheFakes().menu_open; }
void record_cursor_shape(int shape) { TheFakes().cursor_shapes.push_back(shape); }
std::uint8_t record_screen_mode(int mode) {
  TheFakes().screen_modes.push_back(mode);
  return 1;
}
}  // namespace

void FrameLoop::SetUp() {
  TheFakes() = Fakes{};
  platform::test::DestroyAllWindows();
  platform::test::ResetThreadQueue();
  platform::test::ResetDirect3DControls();
  window_ = test_support::CreateShownTestWindow(u"FrameLoopTest", 320, 180);
  ASSERT_NE(window_, nullptr);
  tovrane::ShellGlobals().MainWindow = window_;
  ASSERT_NE(test_support::OpenAppDevice({.width = 320, .height = 180}), nullptr);

  // Comes after the device is opened, so a test starts from the default shell state whatever the
  // opening wrote there.
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::shell::FrameEnvironment& env = tovrane::shell::GetFrameEnvironment();
  env.now = fake_now;
  env.sleep = fake_sleep;
  env.script_stack_running = fake_script_running;
  env.disguise_active = fake_disguise;
  env.top_level_menu_open = fake_menu_open;
  tovrane::ShellCallTable calls;
  calls.set_cursor_shape = record_cursor_shape;
  calls.set_screen_mode = record_screen_mode;
  tovrane::SetShellCalls(calls);
}

void FrameLoop::TearDown() {
  tovrane::SetShellCalls({});
  tovrane::shell::GetFrameEnvironment() = tovrane::shell::DefaultFrameEnvironment();
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::D3DApplication::Destroy();
  tovrane::ShellGlobals().MainWindow = nullptr;
  platform::test::ResetDirect3DControls();
  platform::test::DestroyAllWindows();
  platform::test::ResetThreadQueue();
  // The test body has ended, so its local processes are gone. One still on the stack here was left
  // behind and would reach the next test.
  EXPECT_TRUE(tovrane::ProcessStack().empty());
}

void FrameLoop::FrameAt(const double seconds, const bool advance) {
  TheFakes().now = seconds;
  tovrane::shell::RunFrame(advance);
}

std::vector<double> FrameLoop::AdvancesOf(const std::string& name) const {
  std::vector<double> seconds;
  for (const Event& e : TheFakes().events)
    if (e.what == "advance " + name) seconds.push_back(e.seconds);
  return seconds;
}

std::vector<LPARAM> FrameLoop::TakePosted(const UINT message) {
  std::vector<LPARAM> params;
  // The number is both ends of the filter range. PM_REMOVE makes a second call answer just the
  // messages posted since.
  MSG msg;
  while (PeekMessageW(&msg, window_, message, message, PM_REMOVE)) params.push_back(msg.lParam);
  return params;
}

}  // namespace frame_test
