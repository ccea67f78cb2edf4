// The client size chosen from the screen and its display modes.
#include "shell/window/window_size.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/window.h"
#include "shell/shell_fixture.h"
#include "support/test_names.h"

namespace shell_test {
namespace {

// Feeds pairs of a screen and its display modes to ChooseWindowSize and checks the client size it
// returns. Each parameterised case installs the headless screen, then the modes, and asks once, so
// one row of the table is a whole scenario. A separate test asks several times in a row to show
// when an earlier answer is reused. The headless screen and modes are process-wide, so each test
// sets both before its first question.
struct SizeCase {
  const char* name;
  int screen_width, screen_height;
  std::vector<platform::test::DisplayModeSpec> modes;
  LONG width, height;
};

class WindowSize : public ShellTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSize, IsTheModeThatScalesTheLogicalScreenBest) {
  const SizeCase& c = GetParam();
  platform::test::SetHeadlessScreen({c.screen_width, c.screen_height, 96});
  platform::test::SetHeadlessDisplayModes(c.modes.data(), static_cast<int>(c.modes.size()));
  const SIZE size = tovrane::shell::ChooseWindowSize();
  EXPECT_EQ(size.cx, c.width);
  EXPECT_EQ(size.cy, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSize,
    testing::Values(
        // 1920 x 1080 has integer scale 1; the two others tie, and 2560 comes first byte-wise.
        SizeCase{"4K screen picks 2560 x 1440", 3840, 2160,
                 {{3840, 2160, 60}, {3200, 1800, 60}, {2560, 1440, 60}, {1920, 1080, 60}, {1280, 720, 60}}, 2560,
                 1440},
        SizeCase{"full HD screen keeps the logical size", 1920, 1080, {{1920, 1080, 60}, {1600, 900, 60}}, 1280, 720},
        SizeCase{"no mode of integer scale two", 2560, 1440, {{2560, 1440, 60}, {1920, 1080, 60}}, 1280, 720},
        SizeCase{"the scale nearest a half step wins", 3840, 2400,
                 {{3840, 2400, 60}, {2880, 1620, 60}, {2560, 1440, 60}}, 2560, 1440}),
    test_support::ByName());

TEST_F(ShellTest, TheChosenSizeIsKeptUntilTheScreenChanges) {
  platform::test::SetHeadlessScreen({3840, 2160, 96});
  const platform::test::DisplayModeSpec modes[] = {{2560, 1440, 60}};
  platform::test::SetHeadlessDisplayModes(modes, 1);
  EXPECT_EQ(tovrane::shell::ChooseWindowSize().cx, 2560);
  // The mode list is emptied while the screen stays the same. A fresh choice without modes gives
  // 1280, as the last check shows, so 2560 here can only be the remembered answer.
  platform::test::SetHeadlessDisplayModes(nullptr, 0);
  EXPECT_EQ(tovrane::shell::ChooseWindowSize().cx, 2560);  // cached
  // Only the height changes, from 2160 to 2400, and that alone must drop the remembered size.
  platform::test::SetHeadlessScreen({3840, 2400, 96});
  EXPECT_EQ(tovrane::shell::ChooseWindowSize().cx, 1280);
}

}  // namespace
}  // namespace shell_test
