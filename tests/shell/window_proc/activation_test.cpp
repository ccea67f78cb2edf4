// Activation changes of the main window as a table.
#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "platform/windows/windows.h"
#include "shell/window_proc/main_window_proc.h"
#include "tlib/sys/registry_settings.h"
#include "shell/window_proc/window_proc_fixture.h"

namespace shell_test {
namespace {

// Sends the activation message to the main window and checks the active and pause flags and the
// stored SafetyPause marker. Each row combines the direction of the change with the PauseInactive
// setting and a simulated disguise.
struct ActivationCase {
  const char* name;
  bool activate;
  bool pause_inactive;
  bool disguise;
  int active, pause, safety_pause;
};

class Activation : public WindowProcTest, public testing::WithParamInterface<ActivationCase> {};

TEST_P(Activation, SetsTheFlagsAndTheBackgroundMarker) {
  const ActivationCase& c = GetParam();
  tovrane::Settings().PauseInactive = c.pause_inactive ? 1 : 0;
  Recorded().disguise = c.disguise;
  // Pause starts at 1, so a row expecting 0 proves that the message cleared it.
  tovrane::ShellState().pause = 1;
  Send(tovrane::shell::kActivationMessage, c.activate ? 1 : 0);
  EXPECT_EQ(tovrane::ShellState().active, c.active);
  EXPECT_EQ(tovrane::ShellState().pause, c.pause);
  // The start value -1 is neither marker value, so a read that stores nothing cannot match a row.
  std::int32_t stored = -1;
  EXPECT_TRUE(RegReadValue(u"main", u"SafetyPause", stored));
  EXPECT_EQ(stored, c.safety_pause);
}

INSTANTIATE_TEST_SUITE_P(
    Windowed, Activation,
    testing::Values(ActivationCase{"Activated", true, false, false, 1, 0, 0},
                    ActivationCase{"ActivatedUnderADisguiseStaysPaused", true, false, true, 1, 1, 0},
                    ActivationCase{"LeftRunsInTheBackground", false, false, false, 1, 0, 1},
                    ActivationCase{"LeftWithPauseInactivePauses", false, true, false, 0, 1, 0}),
    [](const testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell_test
