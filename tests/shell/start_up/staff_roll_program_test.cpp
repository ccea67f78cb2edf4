// The shipped ending in the whole program (on the built data at 1280 x 720, its clock moved 1/60 s
// a frame, no music): the start script's "ending" starts the staff roll of "data\staffroll.dat",
// which Ctrl runs fast once the roll may be skipped; when it has gone the start script goes back
// to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process/process.h"
#include "device/d3d/shell_globals.h"
#include "frontend/staff_roll/staff_process.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "script/scene/objects/object_list.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::PlayStep;

constexpr int kLeftControl = 224;  // SDL scan code

void HoldControl(const bool down) {
  platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, kLeftControl, down);
}

class StaffRollProgram : public ShellTest {};

TEST_F(StaffRollProgram, CtrlRunsTheShippedRollToItsEndAndTheTitleFollows) {
  StoreDword(u"StaffSkip", 1);
  int roll_frames = 0;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] { HoldControl(true); }});
  steps.push_back({After(2), [] {
                     EXPECT_TRUE(tovrane::IsTopProcess(tovrane::frontend::kStaffProcessName));
                     ASSERT_EQ(tovrane::frontend::staff_roll_state().rolls.size(), 1u);
                     const tovrane::frontend::CStaffRoll& roll = *tovrane::frontend::staff_roll_state().rolls[0];
                     EXPECT_EQ(roll.end_time, 30000.0);
                     EXPECT_EQ(roll.pending_pictures.size() + roll.active_pictures.size(), 2u);
                     EXPECT_TRUE(tovrane::frontend::staff_roll_state().white_text);
                     EXPECT_TRUE(tovrane::frontend::staff_roll_state().skip_allowed);
                   }});
  steps.push_back({[&roll_frames] {
                     ++roll_frames;
                     return tovrane::FindProcess(tovrane::frontend::kStaffProcessName) == nullptr;
                   },
                   [] { HoldControl(false); }});
  steps.push_back({[this] { return Logged(u"title: shown"); }, [this] {
                     EXPECT_TRUE(Logged(u"start: staff roll over"));
                     EXPECT_TRUE(Logged(u"start: entered at restart"));
                     EXPECT_TRUE(tovrane::IsTopProcess("Title"));
                   }});
  story_test::PlayOptions options;
  options.enter = "ending";
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, 4u) << platform::Utf16ToUtf8(log_.Text());
  EXPECT_EQ(result.exit_code, 0);
  // Thirty seconds of roll at eleven times their speed, and the fade at ten times.
  EXPECT_GT(roll_frames, 150);
  EXPECT_LT(roll_frames, 220);
  for (const char16_t* error : {u"SSRData load error", u"staffroll visual load error", u"font time error",
                                u"font pos err", u"EndingData Error!", u"staffroll begin error"})
    EXPECT_FALSE(Logged(error)) << platform::Utf16ToUtf8(error);
}

}  // namespace
}  // namespace shell_test
