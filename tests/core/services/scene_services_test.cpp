// Scene services: the waiting queue, the booster and the sub-stepped frames, the fast-forward
// key held back by a waiting command, the settings callbacks, take-along holders and the
// cursor requests.
#include <gtest/gtest.h>

#include <cmath>

#include "core/input/held_keys.h"
#include "core/scene/scene_fixture.h"
#include "core/services/cursor_registry.h"
#include "core/services/take_along.h"
#include "platform/input/keyboard.h"

namespace {

class SceneServicesTest : public SceneTest {
 protected:
  // The cursor registry is global, so it is reset on both sides of a test; the held-key stack is
  // emptied afterwards for the same reason.
  void SetUp() override {
    SceneTest::SetUp();
    tovrane::core::test::ResetCursorRegistry();
  }
  void TearDown() override {
    tovrane::core::test::ResetCursorRegistry();
    tovrane::input_info::held_key_stack().clear();
    SceneTest::TearDown();
  }
  // The passes of one frame of `seconds`.
  std::size_t PassesOf(tovrane::core::core_t& core, step_recorder_t& recorder, const double seconds) {
    // Clearing first makes the count, and the steps a test reads afterwards, belong to this one
    // frame.
    recorder.steps.clear();
    core.advance(&process_, false, seconds);
    return recorder.steps.size();
  }
  // The key state lives in two places, the application's table and the keyboard object when there
  // is one, and both must agree. 0x80 is the bit for a key that is down. The application is
  // shared, so a test that presses the key also lets it go.
  void HoldControl(const bool down) {
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    input.keys[VK_LCONTROL] = down ? 0x80 : 0;
    if (input.keyboard) input.keyboard->states[VK_LCONTROL] = down ? 0x80 : 0;
  }

  test_process_t process_{"Battle"};
};

// The queue holds weak references. Adding an empty one leaves the size at 3, while adding first
// again is accepted as a duplicate and makes 4. Expired entries may stay in the queue but do not
// count as waiting: is_waiting is true while first lives and false once all three objects are
// gone.
TEST_F(SceneServicesTest, AnExpiredReferenceLeavesTheQueueUnchanged) {
  const auto core = MakeCore();
  auto first = std::make_shared<int>(1), middle = std::make_shared<int>(2), last = std::make_shared<int>(3);
  core->add_waiting(first);
  core->add_waiting(middle);
  core->add_waiting(last);
  core->add_waiting(std::weak_ptr<int>());
  EXPECT_EQ(core->shared_state().waiting.size(), 3u);
  middle.reset();
  core->add_waiting(first);
  EXPECT_EQ(core->shared_state().waiting.size(), 4u);  // the expired middle stays
  last.reset();
  core->add_waiting(first);  // now the back is... first, still live
  EXPECT_TRUE(core->is_waiting());
  first.reset();
  EXPECT_FALSE(core->is_waiting());
}

// A frame of 0.05 s becomes three passes of about 0.0167 s each, so the passes together still
// cover the frame. Even a frame of 0.005 s gets two passes here, unlike in the next test.
TEST_F(SceneServicesTest, ABoostedFrameIsCutIntoPassesByItsLength) {
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process_, false, 0.01);  // the first step runs without time
  core->boost(10.0);
  EXPECT_EQ(PassesOf(*core, *recorder, 0.05), 3u);
  EXPECT_NEAR(recorder->steps[0].delta, 0.05 / 3, 1e-12);
  EXPECT_EQ(PassesOf(*core, *recorder, 0.005), 2u);
}

TEST_F(SceneServicesTest, WithoutVerticalSyncAShortBoostedFrameIsOnePass) {
  App().presentation_interval = D3DPRESENT_INTERVAL_IMMEDIATE;
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process_, false, 0.01);
  core->boost(10.0);
  EXPECT_EQ(PassesOf(*core, *recorder, 0.005), 1u);
}

// Steps of 0.125 s are exact in binary, so no rounding blurs the count. Four frames use 0.5 of the
// 2 seconds and leave 1.5, which is 12 frames. Had the second boost replaced the first there would
// be 4, and had it been added, 16. The loop of 30 frames runs well past the end.
TEST_F(SceneServicesTest, ABoostOfTwoSecondsThenHalfASecondLastsTwoSeconds) {
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process_, false, 0.01);
  core->boost(2.0);
  for (int frame = 0; frame < 4; ++frame) core->advance(&process_, false, 0.125);  // 0.5 s
  core->boost(0.5);  // shorter than what is left: changes nothing
  int boosted_frames = 0;
  for (int frame = 0; frame < 30; ++frame) {
    if (PassesOf(*core, *recorder, 0.125) > 1) ++boosted_frames;
  }
  EXPECT_EQ(boosted_frames, 12);  // 1.5 s more of sub-stepped frames
  EXPECT_FALSE(core->boosting());
}

TEST_F(SceneServicesTest, TheBoostKeySpeedsUpOnlyWhileNothingWaits) {
  const auto core = MakeCore();
  const auto recorder = Record(*core);
  core->advance(&process_, false, 0.01);
  HoldControl(true);
  core->advance(&process_, false, 0.02);
  EXPECT_DOUBLE_EQ(recorder->steps.back().frame_time, 0.1);  // five times as fast
  EXPECT_TRUE(recorder->steps.back().boosted);
  // The queue does not keep the command alive, so this pointer has to last through the next step
  // for the frame to return to normal speed.
  const auto command = std::make_shared<int>(1);
  core->add_waiting(command);
  core->advance(&process_, false, 0.02);
  EXPECT_DOUBLE_EQ(recorder->steps.back().frame_time, 0.02);
  EXPECT_FALSE(recorder->steps.back().boosted);
  HoldControl(false);
}

TEST_F(SceneServicesTest, TheHeldKeyStacksTopPairDecides) {
  // The stack stores a pointer to this pair, so the entry must be cleared before the pair goes out
  // of scope. While the entry is on top, its keys replace Control, and either Shift key answers
  // for the pair; with the stack empty, Control counts again.
  const tovrane::input_info::key_pair_t keys{VK_RSHIFT, 0};
  tovrane::input_info::held_key_stack().push_back({1, &keys});
  HoldControl(true);
  EXPECT_FALSE(tovrane::input_info::hold_key_down());  // Control is not the pair's key
  tovrane::DIApplication::Instance()->keys[VK_LSHIFT] = 0x80;  // the pair's twin
  EXPECT_TRUE(tovrane::input_info::hold_key_down());
  tovrane::DIApplication::Instance()->keys[VK_LSHIFT] = 0;
  tovrane::input_info::held_key_stack().clear();
  EXPECT_TRUE(tovrane::input_info::hold_key_down());
  EXPECT_TRUE(tovrane::input_info::skip_held());
  HoldControl(false);
}

TEST_F(SceneServicesTest, ADroppedCallbackIsRemovedByTheNextSettingsChangeWithoutACall) {
  const auto core = MakeCore();
  int kept_calls = 0, dropped_calls = 0;
  auto dropped = core->add_callback([&dropped_calls] { ++dropped_calls; });
  // The returned handle is what keeps a callback registered, so it must be stored even though
  // nothing reads it. Resetting the other handle is enough to silence it.
  const auto kept = core->add_callback([&kept_calls] { ++kept_calls; });
  dropped.reset();
  core->message(main_window_, 0x416, 0);
  EXPECT_EQ(dropped_calls, 0);
  EXPECT_EQ(kept_calls, 1);
}

// The holder shares ownership of the object but not of its owner, otherwise resetting the owner
// here would release nothing. The step after the owner has gone drops the object, and with no
// entry left check() turns false.
TEST_F(SceneServicesTest, TakeAlongKeepsObjectsWhileTheirOwnersLive) {
  const auto core = MakeCore();
  using holder_t = tovrane::core::TAKE_ALONG_HOLDER::take_along_holder_t<std::shared_ptr<const void>>;
  auto owner = std::make_shared<int>(1);
  auto object = std::make_shared<int>(2);
  const std::weak_ptr<int> watch = object;
  const auto holder = std::make_shared<holder_t>();
  holder->add(owner, std::move(object));
  const auto implement = tovrane::core::take_along(*core, holder);
  core->advance(&process_, false, 0.01);
  EXPECT_TRUE(implement->check());
  EXPECT_FALSE(watch.expired());
  owner.reset();
  core->advance(&process_, false, 0.01);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(implement->check());
}

// Four pixels are 16 when squared: the first move gives 2 * 2 + 2 * 2 = 8 and is ignored, the
// second 4 * 4 + 4 * 4 = 32 and counts. The small move must not update the remembered position, or
// the second would again measure 8. Ending the hide request is not enough by itself; shape 0 stays
// until the mouse has moved far enough.
TEST_F(SceneServicesTest, AHiddenCursorShowsTheArrowOnlyAfterAMoveOfFourPixels) {
  tovrane::SetClientSize(1280, 720);
  const auto core = MakeCore();
  SetCursorPos(100, 100);
  core->advance(&process_, false, 0.01);
  auto hide = tovrane::core::request_cursor(0);
  core->advance(&process_, false, 0.01);
  EXPECT_EQ(tovrane::core::test::CursorShape(), 0);
  hide.reset();
  tovrane::core::refresh_cursor();
  SetCursorPos(102, 102);  // squared distance 8
  core->advance(&process_, false, 0.01);
  EXPECT_EQ(tovrane::core::test::CursorShape(), 0);
  SetCursorPos(104, 104);  // squared distance 32 from where it was remembered
  core->advance(&process_, false, 0.01);
  EXPECT_EQ(tovrane::core::test::CursorShape(), 1);
}

TEST_F(SceneServicesTest, TheNewestLiveRequestDecidesTheShape) {
  const auto core = MakeCore();
  // A request lasts as long as its handle, so this one stays in force beneath the newer one and
  // decides the shape again once that is dropped.
  const auto arrow = tovrane::core::request_cursor(1);
  auto hand = tovrane::core::request_cursor(3);
  core->advance(&process_, false, 0.01);
  EXPECT_EQ(tovrane::core::test::CursorShape(), 3);
  EXPECT_TRUE(tovrane::core::test::CursorShown());
  hand.reset();
  core->advance(&process_, false, 0.01);
  EXPECT_EQ(tovrane::core::test::CursorShape(), 1);
}

}  // namespace
