// The message and other-options pages on the shipped story: the text speed chosen types the
// first page more slowly, fast-forward over the unread first page only once the player allowed
// it, the density slid behind the dialog colours the message window at once, and a filter
// chosen redraws the frame once.
#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/plane.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/keyboard.h"
#include "script/message/message_window.h"
#include "script/records/read_record.h"
#include "script/message/mode_switches.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/shell_dialogs.h"

namespace message_settings_story_test {

using namespace tovrane::script;

namespace {

using platform::test::Call;
using platform::test::Click;
using platform::test::ScriptDialog;
using platform::test::Select;

// Plays the opening scene of the story with the real settings dialog opened over it. SetUp copies
// the built scripts and pictures, marks every page unread and starts the story; each test then
// enters the scene through exec_script_label and advances it frame by frame. Dialog steps are
// queued with ScriptDialog and run inside OpenSettingsDialog, so once that call returns the
// changed settings and the scene's state can be compared. Whatever must hold while the dialog is
// still open is captured by a step of the script itself.
class MessageSettingsStoryTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
               "sprite/MsgBack.png", "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
    tovrane::shell::RegisterShellDialogs();
    platform::test::ClearDialogs();
    read_record_clear();  // every page unread
    ASSERT_NO_FATAL_FAILURE(StartStory());
  }
  // The story ends before the base fixture is torn down, and the dialog scripts are cleared so
  // that steps left over by a failed test do not reach the next one.
  void TearDown() override {
    EndStory();
    platform::test::ResetKeyboardState();
    platform::test::ClearDialogs();
    ShippedStoryTest::TearDown();
  }
  // The message page with these steps, as F9 opens it.
  static void MessagePage(std::vector<platform::test::DialogStep> steps) {
    // The script has to be queued before the dialog opens, because OpenSettingsDialog returns only
    // after the steps have run.
    ScriptDialog(tovrane::shell::kSettingsDialogId, std::move(steps));
    tovrane::shell::OpenSettingsDialog(41013);
  }
  // Frames until the first page waits typed, at most `limit`; how many it took.
  static int FramesUntilTyped(int limit) {
    int frames = 0;
    // Both conditions are needed: the page must be waiting and its letters must have stopped. A
    // result equal to the limit does not tell success from running out of frames, so the caller
    // checks page_wait itself where it matters.
    while (!(scene_waits().page_wait == 1 && !message_typing()) && frames < limit) {
      InputFrame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(MessageSettingsStoryTest, ALowerTextSpeedTypesTheFirstPageMoreSlowly) {
  ASSERT_TRUE(exec_script_label(u"start", "story"));
  StoryFrame();
  // Copied before the story ends, since the second run fills the same typing state again.
  const double at_default = message_typing_state().page_typing_time;
  EndStory();
  ASSERT_NO_FATAL_FAILURE(StartStory());
  MessagePage({Select(1253, 4)});
  EXPECT_EQ(tovrane::Settings().TextSpeed, 4);
  ASSERT_TRUE(exec_script_label(u"start", "story"));
  StoryFrame();
  // The two letter times give 0.05 / 0.015, about 3.3, so a factor of 3 leaves a small margin.
  EXPECT_GT(message_typing_state().page_typing_time, at_default * 3) << "0.05 s a letter instead of 0.015";
}

TEST_F(MessageSettingsStoryTest, FastForwardPassesTheUnreadFirstPageOnlyWhenAllowed) {
  ASSERT_TRUE(exec_script_label(u"start", "story"));
  FramesUntilTyped(900);
  ASSERT_EQ(scene_waits().page_wait, 1);
  scene_toggle_skip();
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 0) << "the page was never read: it waits";

  MessagePage({Click(1257)});
  EXPECT_EQ(tovrane::Settings().MsgSkipUnseen, 1);
  scene_toggle_skip();
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
  // Taken after the skip mode is on, so the loop stops at the first page change; if 120 frames
  // pass without one, the count is still equal and the check below fails.
  const int page = scene_state().page_count;
  for (int frame = 0; frame < 120 && scene_state().page_count == page; ++frame) InputFrame();
  EXPECT_NE(scene_state().page_count, page) << "fast-forward went past the first page";
}

TEST_F(MessageSettingsStoryTest, TheDensitySliderColoursTheWindowBehindTheDialog) {
  ASSERT_TRUE(exec_script_label(u"start", "story"));
  FramesUntilTyped(900);
  StoryFrame();
  // Looks the plane up anew at each call, so no pointer is kept across the frames drawn in
  // between.
  const auto backdrop = [] { return message_windows()[0].background_plane; };
  ASSERT_NE(backdrop(), nullptr);
  const std::uint32_t before = backdrop()->color;
  std::uint32_t behind = 0;
  // The frame is drawn inside a step, while the dialog is still open; reading the colour after the
  // return could not show that the change was immediate. Position 64 is 0x40, which becomes the
  // top byte of the colour: 0x40FFFFFF.
  MessagePage({Select(1325, 64), Call([&](HWND) {
                 StoryFrame();
                 behind = backdrop()->color;
               })});
  EXPECT_EQ(tovrane::Settings().WndColor, 0x40FFFFFFu);
  EXPECT_EQ(before, 0x99FFFFFFu);
  EXPECT_EQ(behind, 0x40FFFFFFu) << "the backdrop is drawn with the new density at once";
}

TEST_F(MessageSettingsStoryTest, AFilterChosenRedrawsTheFrameOnce) {
  ASSERT_TRUE(exec_script_label(u"start", "story"));
  StoryFrame();
  int draws = 0;
  // The first step stores the draw counter and the last one subtracts it from the new value, so 7
  // before and 8 after leave 1. If the steps never run, draws stays 0 and the test fails.
  ScriptDialog(tovrane::shell::kSettingsDialogId,
               {Call([&](HWND) { draws = tovrane::ShellState().draws; }), Select(1215, 0),
                Call([&](HWND) { draws = tovrane::ShellState().draws - draws; })});
  tovrane::shell::OpenSettingsDialog(41014);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(tovrane::Settings().TextureFilterMag, 0);
}

}  // namespace

}  // namespace message_settings_story_test
