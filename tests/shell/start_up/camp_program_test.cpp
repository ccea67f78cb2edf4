// The camp in the shipped story, in the whole program (on the built data at 1280 x 720, its clock
// moved 1/60 s a frame): entered at the quay's "camp", the script opens the camp with its command
// menu over the moving quay; Escape closes it, the quay reads the result it left and the story
// goes on to the ending's staff roll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process/process.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "support/golden_picture.h"
#include "platform/kernel/strings.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::PlayStep;

using CampProgram = ShellTest;

constexpr int kEscapeScancode = 41;  // SDL scan code

TEST_F(CampProgram, TheCommandMenuOpensOverTheMovingQuayAndEscapeClosesItBeforeTheEnding) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(30), [this] {
                     EXPECT_TRUE(tovrane::IsTopProcess("Camp"));
                     EXPECT_NE(tovrane::FindProcess("Script"), nullptr);
                     EXPECT_FALSE(Logged(u"quay: camp result")) << "the quay's script waits under the camp";
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_command_menu.png", 8, 0.002));
                   }});
  steps.push_back({After(1), [] {
                     const HWND window = tovrane::ShellGlobals().MainWindow;
                     platform::test::PushKeyEvent(window, kEscapeScancode, true);
                     platform::test::PushKeyEvent(window, kEscapeScancode, false);
                   }});
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [] {
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                   }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, 5u) << platform::Utf16ToUtf8(log_.Text());
}

}  // namespace
}  // namespace shell_test
