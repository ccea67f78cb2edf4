// The camp in the shipped story, in the whole program (on the built data at 1280 x 720, its clock
// moved 1/60 s a frame): entered at the quay's "camp", the script opens the camp; with no command
// menu installed yet the camp refuses with its sound and closes, the quay reads the result it
// left and the story goes on to the ending's staff roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "core/sound/sound_recorder.h"
#include "frontend/staff_roll/staff_process.h"
#include "platform/kernel/strings.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::PlayStep;

class CampProgram : public ShellTest {};

TEST_F(CampProgram, TheQuaysCampOpensRefusesWithoutItsMenuAndTheEndingFollows) {
  tovrane::core::test::RecordSoundPlays sounds;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [&sounds] {
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                     EXPECT_NE(std::find(sounds.effects.begin(), sounds.effects.end(), u"se003"), sounds.effects.end());
                   }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  steps.push_back({After(2), [] { EXPECT_TRUE(tovrane::IsTopProcess(tovrane::frontend::kStaffProcessName)); }});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, 4u) << platform::Utf16ToUtf8(log_.Text());
  EXPECT_FALSE(Logged(u"quay: camp refused"));
}

}  // namespace
}  // namespace shell_test
