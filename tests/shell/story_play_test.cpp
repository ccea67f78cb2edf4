// The shipped story as a player meets it: the whole program runs in this process on the software
// device at 1280 x 720, its clock moved 1/60 s a frame by hand, keys pressed through the input
// layer's keyboard events; the screens along the way are compared with their golden pictures.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/state/scene_state.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::ChoiceOpen;
using story_test::PageShown;
using story_test::PlayStep;
using story_test::ShownFrame;
using tovrane::script::scene_state;

class StoryPlay : public ShellTest {
 protected:
  void Play(std::vector<PlayStep> steps) {
    const std::size_t count = steps.size();
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps));
    EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n"
                                         << platform::Utf16ToUtf8(log_.Text());
  }
};

void PressKey(const int scancode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
}

// SDL scan codes (USB usage numbers).
constexpr int kEnterKey = 40, kEscapeKey = 41, kDownKey = 81, kF5 = 62, kLeftAlt = 226;

PlayStep Look(const char* golden, const int frames = 10) {
  return {After(frames), [golden] { EXPECT_TRUE(test_support::MatchesGolden(ShownFrame(), golden, 8, 0.002)) << golden; }};
}

// The lines of the newest log entry.
std::vector<std::u16string> NewestLogLines() {
  const auto& log = tovrane::script::message_system_instance().log;
  return log.empty() ? std::vector<std::u16string>{} : log.back().lines;
}

// Page 1, Return, page 2.
std::vector<PlayStep> ToPageTwo() {
  std::vector<PlayStep> steps;
  steps.push_back({[] { return PageShown(1); }, [] { PressKey(kEnterKey); }});
  steps.push_back({[] { return PageShown(2); }, [] {}});
  return steps;
}

// Page 1, Return, page 2, Return: the choice.
std::vector<PlayStep> ToTheChoice() {
  std::vector<PlayStep> steps = ToPageTwo();
  steps.push_back(Look("story_page2.png"));
  steps.push_back({After(1), [] {
                     EXPECT_EQ(tovrane::script::current_message_window().lines_drawn, 2);
                     PressKey(kEnterKey);
                   }});
  steps.push_back({ChoiceOpen, [] {}});
  steps.push_back(Look("story_choice.png"));
  return steps;
}

struct Answer {
  int index;
  std::vector<std::u16string> lines;
};
void PrintTo(const Answer& answer, std::ostream* out) { *out << "answer " << answer.index; }

class StoryAnswer : public StoryPlay, public testing::WithParamInterface<Answer> {};

TEST_P(StoryAnswer, EveryPageShowsItsOwnLines) {
  const Answer& answer = GetParam();
  std::vector<PlayStep> steps = ToTheChoice();
  for (int i = 0; i < answer.index; ++i) steps.push_back({After(2), [] { PressKey(kDownKey); }});
  steps.push_back({After(2), [] { PressKey(kEnterKey); }});
  steps.push_back({[] { return PageShown(3); }, [] {}});
  const std::string golden = "story_answer_" + std::to_string(answer.index) + ".png";
  steps.push_back(Look(golden.c_str()));
  steps.push_back({After(1), [&answer] {
                     EXPECT_EQ(tovrane::script::current_message_window().lines_drawn, 2);
                     // Page 1, page 2, the decision and the answer's page.
                     EXPECT_EQ(tovrane::script::message_system_instance().log.size(), 4u);
                     EXPECT_EQ(NewestLogLines(), answer.lines);
                   }});
  Play(std::move(steps));
}

INSTANTIATE_TEST_SUITE_P(
    StoryPlay, StoryAnswer,
    testing::Values(Answer{0, {u"The boards are still warm from the day.", u"Somewhere a rope knocks against a mast."}},
                    Answer{1, {u"The tide does not hurry for anyone.", u"Not tonight."}},
                    Answer{2, {u"Halfway up, the town bell strikes nine.", u"The harbour lights shrink behind you."}}),
    [](const testing::TestParamInfo<Answer>& info) { return "Answer" + std::to_string(info.param.index); });

// F5 on the second page opens the backlog with both lines of both pages.
TEST_F(StoryPlay, TheBacklogAfterTwoPagesHoldsEveryLine) {
  std::vector<PlayStep> steps = ToPageTwo();
  steps.push_back({After(5), [] { PressKey(kF5); }});
  steps.push_back({[] { return tovrane::script::backlog_is_open(); }, [] {
                     const auto& log = tovrane::script::message_system_instance().log;
                     ASSERT_EQ(log.size(), 2u);
                     EXPECT_EQ(log[0].lines.size(), 2u);
                     EXPECT_EQ(log[1].lines.size(), 2u);
                   }});
  steps.push_back(Look("backlog_two_pages.png", 30));  // its 0.2 s fade over
  steps.push_back({After(1), [] { PressKey(kEscapeKey); }});
  steps.push_back({[] { return !tovrane::script::backlog_window_exists(); }, [] {}});
  Play(std::move(steps));
}

// A wheel turn towards the reader turns the page only while the launcher's wheel switch is on.
class StoryWheel : public StoryPlay, public testing::WithParamInterface<bool> {};

TEST_P(StoryWheel, TurnsThePageOnlyWithTheWheelSwitchOn) {
  const bool wheel_on = GetParam();
  if (!wheel_on) StoreDword(u"WheelEnable", 0);
  std::vector<PlayStep> steps;
  steps.push_back({[] { return PageShown(1); }, [] {
                     const HWND window = tovrane::ShellGlobals().MainWindow;
                     platform::test::PushMouseMotion(window, 640, 360, 0, 0);
                     for (int notch = 0; notch < 3; ++notch) platform::test::PushMouseWheel(window, 0, -1);
                   }});
  steps.push_back({After(30), [wheel_on] {
                     EXPECT_EQ(scene_state().page_count, wheel_on ? 2 : 1);
                   }});
  Play(std::move(steps));
}
INSTANTIATE_TEST_SUITE_P(Switch, StoryWheel, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// Alt+Return at the choice switches the screen mode and nothing else: the choice stays open,
// undecided, and the page count stays.
TEST_F(StoryPlay, AltReturnAtTheChoiceSwitchesTheScreenModeAndDecidesNothing) {
  const auto key = [](const int scancode, const bool down) {
    platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, scancode, down);
  };
  std::vector<PlayStep> steps = ToTheChoice();
  // Alt down, Return pressed a frame later, Alt up a frame after that.
  steps.push_back({After(2), [key] { key(kLeftAlt, true); }});
  steps.push_back({After(1), [] { PressKey(kEnterKey); }});
  steps.push_back({After(1), [key] { key(kLeftAlt, false); }});
  steps.push_back({[] { return tovrane::ShellState().windowed == 0; }, [] {}});
  steps.push_back({After(10), [] {
                     EXPECT_TRUE(ChoiceOpen()) << "the chord decided nothing";
                     EXPECT_EQ(scene_state().page_count, 2);
                     EXPECT_TRUE(scene_state().link_choices.empty());
                   }});
  Play(std::move(steps));
}

}  // namespace
}  // namespace shell_test
