// The page, wait and frame commands: the page's waits from its typing time, the auto mode with
// and without a voice, the least wait a line adds, the name drawn once a page and cut at 512
// characters, `_wait` on objects and while skipping, `_frame` with the same names, and the
// snapshot request's gate.
#include "script/scene/draw/page_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "device/fonts/d3d_font.h"
#include "script/message/message_log.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_device_fixture.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/scene/text/message_text_commands.h"
#include "script/scene/text/text_target.h"
#include "script/scene/objects/tween_item.h"
#include "script/message/message_timing.h"
#include "tlib/language/localize.h"
#include "tlib/text/grapheme.h"

namespace page_commands_test {

using namespace tovrane::script;

namespace {

// Runs the page, wait and frame commands directly against the global scene state and checks the
// waits, counters and flags they leave behind. Two doubles replace the text layout and the drawing
// of the name, so a test picks the number of segments itself and reads the names back as strings.
// The commands keep their results in globals and the doubles in function-local statics, so both
// are put back to a known start before each test.
class PageCommandsTest : public scene_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    // A fatal failure inside a helper returns from that helper alone; the macro makes SetUp return
    // as well, so no double is installed without a device.
    ASSERT_NO_FATAL_FAILURE(OpenDevice(false));
    test::ResetSceneFrame();
    test::ResetSceneObjects();
    test::ResetMessageSystem();
    Segments() = 0;
    Names().clear();
    message_text_layout() = Counting;
    // The table is emptied first, so the drawing of the name is the one entry this fixture
    // replaces.
    page_text_calls() = {};
    page_text_calls().draw_window_text = RecordName;
  }
  // Takes the hooks out before the state is reset and leaves the base class for last, the reverse
  // of SetUp.
  void TearDown() override {
    message_text_layout() = nullptr;
    page_text_calls() = {};
    test::ResetSceneObjects();
    test::ResetSceneFrame();
    test::ResetMessageSystem();
    CloseDevice();
    SceneDeviceTest::TearDown();
  }
  static std::int32_t& Segments() {
    static std::int32_t segments = 0;
    return segments;
  }
  static std::vector<std::u16string>& Names() {
    static std::vector<std::u16string> names;
    return names;
  }
  // Ignores the text and answers with the count the test has set, so the wait worked out for a
  // line does not depend on a font.
  static TextRunResult Counting(const TextRun&) { return {1, 1, Segments()}; }
  // Keeps the text alone; the other arguments play no part in the tests.
  static void RecordName(std::int32_t, std::int32_t, const std::u16string& text, std::uint32_t, D3DFont*) {
    Names().push_back(text);
  }
};

TEST_F(PageCommandsTest, AWaitFollowsTheTyping) {
  tovrane::Settings().TextSpeed = 4;
  message_typing_state().page_typing_time = 2.3;
  page_command(1, 1.5, false);
  // 2250 ms of the 2300 ms of typing plus the 1500 ms asked for: 50 ms less than the whole typing
  // at this speed.
  EXPECT_EQ(scene_waits().wait_ms, 3750u);
  // The extra wait is kept in seconds as it was passed, while wait_ms is in milliseconds.
  EXPECT_EQ(scene_waits().page_extra_wait, 1.5);
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(scene_state().page_count, 1);
  EXPECT_TRUE(scene_state().voice_page_mark);
}

TEST_F(PageCommandsTest, AtTheFastestSpeedTheWholeTypingCounts) {
  tovrane::Settings().TextSpeed = 12;
  message_typing_state().page_typing_time = 1.25;
  page_command(1, 0.5, false);
  EXPECT_EQ(scene_waits().wait_ms, 1250u + 500u);
  // 0.01 s against 0.05 s leaves nothing: the result stops at 0 and does not wrap round to a huge
  // unsigned number.
  EXPECT_EQ(page_text_ms(0.01, 0.05), 0u);
}

TEST_F(PageCommandsTest, AutoModeWaitsForTheLongerOfLinesAndTyping) {
  tovrane::Settings().TextSpeed = 12;
  tovrane::Settings().MsgAutoInterval = 1000;
  scene_state().flags.MsgAutoMode = 1;
  message_typing_state().page_typing_time = 1.8;
  scene_state().auto_wait_acc = 2400;
  page_command(1, 0.0, false);
  // Typing and interval give 1800 + 1000 = 2800 ms, which is more than the 2400 ms gathered by the
  // lines.
  EXPECT_EQ(scene_waits().wait_ms, 2800u);
  EXPECT_EQ(scene_waits().auto_wait_ms, 2800u);

  tovrane::Settings().MsgAutoNoVoiceToSkip = 1;
  // Set again so that the second page starts from the same sum; now those 2400 ms alone are
  // expected, without the 2800 ms of typing and interval.
  scene_state().auto_wait_acc = 2400;
  page_command(2, 0.0, false);
  EXPECT_EQ(scene_waits().wait_ms, 2400u);
}

TEST_F(PageCommandsTest, WithoutAutoModeTheReaderAdvances) {
  message_typing_state().page_typing_time = 5.0;
  page_command(1, 0.0, false);
  // Neither the 5 s of typing nor an interval turns into a timed wait here; 0 leaves the page
  // without a time limit.
  EXPECT_EQ(scene_waits().wait_ms, 0u);
  EXPECT_EQ(current_message_window().state, 2);
  EXPECT_EQ(scene_state().window_fade, 0.0f);
}

TEST_F(PageCommandsTest, EveryLineAddsAtLeastTwoHundredMilliseconds) {
  INTERNATIONAL::LocalizeInfoEx info = get_localize_info();
  // A copy of the current info is changed, so all but the density keeps its value.
  info.density = 100;
  INTERNATIONAL::test::OverrideLocalizeInfo(&info);
  tovrane::Settings().MsgAutoInterval = 100;
  tovrane::Settings().MsgAutoUnit = 50;
  Segments() = 1;  // 50 ms a line
  ASSERT_TRUE(present_text_line(u"a"));
  const std::uint32_t first = scene_state().auto_wait_acc;
  // The first line brings the 100 ms interval and at least the 200 ms floor, so 300 ms or more.
  EXPECT_GE(first, 100u + 200u);
  ASSERT_TRUE(present_text_line(u"b"));
  // One segment at 50 ms lies below the floor, so exactly 200 ms are added; the interval is not
  // counted a second time.
  EXPECT_EQ(scene_state().auto_wait_acc, first + 200u);
  // The fixture's own SetUp and TearDown do not touch this override, so it has to be taken off
  // here or later tests would run with it.
  INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
}

TEST_F(PageCommandsTest, TheLinesGoToThePageTextAndTheMessage) {
  message_text(u"first");
  message_text(u"second");
  flush_text_lines();
  EXPECT_TRUE(current_message_window().text_queue.empty());
  // The page text joins the lines without a separator, while the message keeps them as two
  // entries.
  EXPECT_EQ(scene_state().page_text, u"firstsecond");
  EXPECT_EQ(message_system_instance().current.lines.size(), 2u);
  EXPECT_GT(current_message_window().page_counter, 0);
}

// A page's line is split into graphemes once when it is laid out; the frames that type it out draw
// each grapheme once (a coverage and a colour pass) and split nothing again once it is typed.
TEST_F(PageCommandsTest, TypingAPageOutSplitsNothingAgainAcrossFrames) {
  // The real layout is needed here: the counting double would produce no timed texts.
  message_text_layout() = nullptr;
  set_text_draw_time(0.01);
  const std::u16string line = u"A page typed out over many frames.";
  // The counter runs on for the whole thread, so the test compares differences and not absolute
  // values.
  const std::uint64_t before = GRAPHEME::test::WalksOnThisThread();
  ASSERT_TRUE(present_text_line(line));
  ASSERT_TRUE(message_typing());
  const std::size_t typed = message_typing_state().timed_texts.size();
  // The line is plain ASCII, so its 34 code units are also 34 graphemes with one timed text each.
  EXPECT_EQ(typed, line.size());
  const std::uint64_t laid_out = GRAPHEME::test::WalksOnThisThread();
  EXPECT_EQ(laid_out - before, 1u);
  // The limit of 600 frames, 10 s of story time, ends the loop even if the typing never finishes;
  // the assertion after it then reports that.
  for (int frame = 0; frame < 600 && message_typing(); ++frame) type_due_texts(1.0 / 60.0);
  ASSERT_FALSE(message_typing());
  const std::uint64_t drawn = GRAPHEME::test::WalksOnThisThread();
  // Two passes for each of the 34 typed graphemes: 68 walks.
  EXPECT_EQ(drawn - laid_out, 2 * typed);
  for (int frame = 0; frame < 600; ++frame) type_due_texts(1.0 / 60.0);
  EXPECT_EQ(GRAPHEME::test::WalksOnThisThread(), drawn);
}

TEST_F(PageCommandsTest, TheNameIsDrawnOncePerPage) {
  current_message_window().speaker_name = u"Aldo";
  ASSERT_TRUE(present_text_line(u"one"));
  ASSERT_TRUE(present_text_line(u"two"));
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_EQ(Names()[0], u"Aldo");
  // The drawn name is replaced by "*", which keeps the second line from drawing it again; the
  // message still holds the real name.
  EXPECT_EQ(current_message_window().speaker_name, u"*");
  EXPECT_EQ(message_system_instance().current.name, u"Aldo");
}

TEST_F(PageCommandsTest, ALongNameIsCutAt512Characters) {
  current_message_window().speaker_name = std::u16string(600, u'n');
  ASSERT_TRUE(present_text_line(u"line"));
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_EQ(Names()[0].size(), 512u);
}

TEST_F(PageCommandsTest, WaitWhileSkippingResumesNextFrame) {
  scene_state().flags.MsgSkipFlag = 1;
  EXPECT_EQ(wait_command(u"", 0.5, false), 0);
  // 1 ms and not 0: a wait is still set, but it is so short that the next frame is past it.
  EXPECT_EQ(scene_waits().wait_ms, 1u);
  scene_state().flags.MsgSkipFlag = 0;
  wait_command(u"", 0.5, false);
  EXPECT_EQ(scene_waits().wait_ms, 500u);
}

TEST_F(PageCommandsTest, WaitOnAnObjectAnswersWhetherItMoves) {
  auto* layer = new CLayer();
  scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, u"BG", layer, 0));
  scene_waits().wait_ms = 0;
  // The answers are 1 for an object without tweens, 2 for one that still has a tween, and 0 for a
  // name not in the list; no timed wait is set in these cases.
  EXPECT_EQ(wait_command(u"BG", 0.0, false), 1);
  layer->tweens.emplace_back(1, TweenOperand{}, 0.0f, 1.0, u"");
  EXPECT_EQ(wait_command(u"BG", 0.0, false), 2);
  EXPECT_EQ(wait_command(u"none", 0.0, false), 0);
  EXPECT_EQ(scene_waits().wait_ms, 0u);
}

TEST_F(PageCommandsTest, WaitWithResetEmptiesThePageTextAndMarksTheSnapshot) {
  scene_state().page_text = u"old";
  current_message_window().state = 2;
  wait_command(u"", 0.0, true);
  EXPECT_TRUE(scene_state().page_text.empty());
  // This marker is what update_snapshot_state consumes to make a frame not due for a snapshot.
  EXPECT_EQ(scene_state().snapshot_wait_marker, 1);
  EXPECT_EQ(current_message_window().state, 0);
}

TEST_F(PageCommandsTest, FrameWithTheSameNamesRebuildsNothingUnlessForced) {
  frame_command(u"message", u"MsgBack.png", false);
  // A value that a rebuild would overwrite with -1, so it shows whether the window was built
  // again.
  current_message_window().explicit_x = 5;
  frame_command(u"message", u"MsgBack.png", false);
  EXPECT_EQ(current_message_window().explicit_x, 5);
  frame_command(u"message", u"MsgBack.png", true);
  EXPECT_EQ(current_message_window().explicit_x, -1);
}

TEST_F(PageCommandsTest, TheSnapshotGateFollowsTheSavePointSwitch) {
  scene_state().flags.DisableSavePoint = 1;
  // Even with save points off, one request still passes through an open gate; that request then
  // closes it.
  request_save_snapshot();  // the gate was open
  EXPECT_EQ(scene_state().snapshot_wanted, 1);
  EXPECT_EQ(scene_state().snapshot_gate, 0);
  // Cleared by hand so that the next request's own effect shows: with the gate closed and save
  // points off it sets nothing.
  scene_state().snapshot_wanted = 0;
  request_save_snapshot();
  EXPECT_EQ(scene_state().snapshot_wanted, 0);
  scene_state().flags.DisableSavePoint = 0;
  // With save points on again the closed gate does not hold the request back, and the request
  // opens the gate for the next one.
  request_save_snapshot();
  EXPECT_EQ(scene_state().snapshot_wanted, 1);
  EXPECT_EQ(scene_state().snapshot_gate, 1);
}

}  // namespace

}  // namespace page_commands_test
