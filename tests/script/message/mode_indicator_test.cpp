// The auto and skip indicator on a fixture page cursor holding the seven animations, stepped by
// ISprite::advance: begin, loop and end animations follow the mode flags, the follow-up runs
// once, and without a sprite nothing happens.
#include "script/message/mode_indicator.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sprite/sprite_fixture.h"
#include "script/state/scene_state.h"

namespace mode_indicator_test {

using namespace tovrane::script;

namespace {

class ModeIndicatorTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    tovrane::script::test::ResetSceneState();
    indicator_state() = IndicatorState{};
    // Two frames (40 ms) each; the begin and end animations show other cells than the loops.
    wait_indicator().sprite.reset(Make("SPA2", {{"STANDARD", "p1-2"},
                                                {"AUTO_BEGIN", "p1-2"},
                                                {"AUTO", "p3-4"},
                                                {"AUTO_END", "p1-2"},
                                                {"SKIP_BEGIN", "p5-6"},
                                                {"SKIP", "p7-8"},
                                                {"SKIP_END", "p5-6"}}));
    ASSERT_NE(wait_indicator().sprite, nullptr);
  }
  void TearDown() override {
    page_cursor_release();
    indicator_state() = IndicatorState{};
    tovrane::script::test::ResetSceneState();
    SpriteTest::TearDown();
  }
  static tovrane::ISprite& Sprite() { return *wait_indicator().sprite; }
  static std::string Playing() { return Sprite().animation_name; }
  // Frames of 16 ms until the animation changes (at most one second); the new name.
  static std::string NextAnimation() {
    const std::string before = Playing();
    for (int frame = 0; frame < 60 && Playing() == before; ++frame) Sprite().advance(0.016);
    return Playing();
  }
  static SceneSystemFlags& Flags() { return scene_state().flags; }
};

TEST_F(ModeIndicatorTest, AutoTurnedOffDuringItsBeginEndsThenStands) {
  Flags().MsgAutoMode = 1;
  indicator_sync();
  EXPECT_EQ(Playing(), "AUTO_BEGIN");
  EXPECT_EQ(Sprite().flags, kIndicatorPlayFlags);
  Flags().MsgAutoMode = 0;
  EXPECT_EQ(NextAnimation(), "AUTO_END");
  EXPECT_EQ(indicator_state().shown_auto, 0);
  EXPECT_EQ(NextAnimation(), "STANDARD");
  EXPECT_EQ(NextAnimation(), "STANDARD");  // it stays
}

TEST_F(ModeIndicatorTest, AutoToSkipInOneFrameBeginsSkipThenLoopsIt) {
  Flags().MsgAutoMode = 1;
  indicator_sync();
  Flags().MsgAutoMode = 0;
  Flags().MsgSkipFlag = 1;
  indicator_sync();
  EXPECT_EQ(Playing(), "SKIP_BEGIN");
  EXPECT_EQ(indicator_state().mode, 0);
  Sprite().flags &= ~1u;  // the owner hid the cursor meanwhile: the loop keeps that
  EXPECT_EQ(NextAnimation(), "SKIP");
  EXPECT_EQ(Sprite().flags, tovrane::SPRITE_PLAYING | tovrane::SPRITE_LOOP);
  indicator_sync();  // already showing skip
  EXPECT_EQ(Playing(), "SKIP");
  EXPECT_EQ(wait_indicator().follow_up, nullptr);
}

TEST_F(ModeIndicatorTest, EndWithoutAnAnimationStandsAtOnce) {
  indicator_sync();
  EXPECT_EQ(Playing(), "STANDARD");
  EXPECT_EQ(wait_indicator().follow_up, nullptr);
}

TEST_F(ModeIndicatorTest, TheFollowUpRunsOnceWhenTheEndCallbackGoesOn) {
  static int follow_ups = 0;
  follow_ups = 0;
  Sprite().play("AUTO", kIndicatorPlayFlags, 0.0);
  Sprite().end_callback = page_cursor_end;
  Sprite().end_context = &wait_indicator();
  wait_indicator().on_end = [] { return 1; };
  wait_indicator().follow_up = [] { ++follow_ups; };
  for (int frame = 0; frame < 20; ++frame) Sprite().advance(0.016);  // several passes
  EXPECT_EQ(follow_ups, 1);
  EXPECT_EQ(wait_indicator().follow_up, nullptr);
}

TEST_F(ModeIndicatorTest, WithoutASpriteNothingHappens) {
  page_cursor_release();
  Flags().MsgAutoMode = 1;
  indicator_sync();
  EXPECT_EQ(indicator_state().shown_auto, 0);
  EXPECT_EQ(indicator_state().mode, 0);
  EXPECT_EQ(wait_indicator().on_end, nullptr);
  EXPECT_EQ(indicator_on_end(), 0);  // the flag changed: the begin finds no sprite either
}

}  // namespace

}  // namespace mode_indicator_test
