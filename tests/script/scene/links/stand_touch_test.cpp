// The stands' touch areas and idle calls, checked frame by frame with set inputs: where a touch
// area lies, what a click inside it calls, the idle trigger's count-down and restart, and the
// conditions that keep the check still.
#include <gtest/gtest.h>

#include <string>

#include "device/input/input_state.h"
#include "script/scene/links/link_fixture.h"

namespace link_test {
namespace {

using tovrane::script::add_stand_touch;
using tovrane::script::check_stand_touches;
using tovrane::script::find_stand_record;
using tovrane::script::stand_records;

// A power of two, so that adding or subtracting frame times leaves no rounding error and counts
// come out exact.
constexpr double kFrame = 1.0 / 64;

// Drives check_stand_touches directly with a hand-set input state. The script's two counters, read
// back through Global, show which functions were called and how often.
class StandTouchTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(RunScript("touched, idle = 0, 0\n"
                          "function touch() touched = touched + 1 end\n"
                          "function rest() idle = idle + 1 end\n"));
    stand_ = AddLayer(u"stand", 200, 400, 100, 300);
  }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  // A frame's check; the input then becomes the previous poll's.
  static void Frame(const double dt = kFrame) {
    // The copy has to follow the check. Made before it, both polls would be equal and a new press
    // could not be told from a held button.
    check_stand_touches(dt);
    In().previous_mouse = In().mouse_state;
  }
  // Presses for one frame and releases in a second one of zero length. The release thus becomes
  // the previous poll, the next click counts as a new press, and idle time moves on by one kFrame
  // only.
  void ClickAt(const int x, const int y) const {
    PointerAt(x, y);
    // The high bit marks a pressed button in DirectInput's state.
    In().mouse_state.buttons[0] = 0x80;
    Frame();
    In().mouse_state.buttons[0] = 0;
    Frame(0.0);
  }
  // The interval is given twice, as the period and as the time remaining, so the first call comes
  // after a full interval.
  static void AddIdle(const char* function, const double interval) {
    tovrane::script::find_or_add_stand_record(u"stand").idle_triggers.push_back({function, interval, interval});
  }
  tovrane::script::CLayer* stand_ = nullptr;
};

// Offsets are measured from the layer's position: 200 + 640 = 840 across and 400 - 100 = 300 down
// give the centre of the area.
TEST_F(StandTouchTest, AFractionOfTheScreenLiesThatFarFromTheLayerAndAClickInsideCallsTheFunction) {
  add_stand_touch(u"stand", "touch", 0.5f, -100.0f, 40.0f, 20.0f);
  const tovrane::script::StandRecord* record = find_stand_record(u"stand");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->touches.size(), 1u);
  EXPECT_EQ(record->touches[0].x, 640) << "0.5 of 1280 logical pixels";
  EXPECT_EQ(record->touches[0].y, -100) << "whole pixels stay as they are";
  // The area: centred at (840, 300), 40 x 20.
  ClickAt(845, 305);
  EXPECT_EQ(Global("touched"), "1");
  // 870 is 30 from the centre, beyond the half width of 20. In the next click 315 is 15 below the
  // centre, beyond the half height of 10, so each click misses on one axis only.
  ClickAt(870, 305);
  ClickAt(845, 315);
  EXPECT_EQ(Global("touched"), "1") << "outside the area";
  // Twice the scale makes the half width 40, so the point 30 from the centre that missed before
  // now hits.
  stand_->scale[0] = 2.0f;
  ClickAt(870, 305);
  EXPECT_EQ(Global("touched"), "2") << "the layer's scale widens the area";
}

TEST_F(StandTouchTest, AnEmptyNameMeansTheCurrentObjectAndAnotherCallAddsToTheSameRecord) {
  tovrane::script::current_object_name() = u"stand";
  add_stand_touch(u"", "touch", 0.0f, 0.0f, 10.0f, 10.0f);
  add_stand_touch(u"stand", "touch", 5.0f, 5.0f, 10.0f, 10.0f);
  ASSERT_EQ(stand_records().size(), 1u);
  EXPECT_EQ(stand_records()[0].touches.size(), 2u);
  EXPECT_EQ(find_stand_record(u"STAND"), nullptr) << "records are found by their exact name";
}

TEST_F(StandTouchTest, AnIdleTriggerFiresEveryIntervalWithoutInputAndAnyKeyRestartsIt) {
  constexpr double kStep = 1.0 / 16;  // 80 steps make 5 s exactly
  AddIdle("rest", 5.0);
  // 79 steps are 4.9375 s, one step short of the interval.
  for (int frame = 0; frame < 79; ++frame) Frame(kStep);
  EXPECT_EQ(Global("idle"), "0");
  Frame(kStep);
  EXPECT_EQ(Global("idle"), "1") << "after 5 s";
  for (int frame = 0; frame < 79; ++frame) Frame(kStep);
  EXPECT_EQ(Global("idle"), "1");
  Frame(kStep);
  EXPECT_EQ(Global("idle"), "2") << "and again 5 s later";
  // 60 steps and the one with the key use up most of the interval. Without a restart the trigger
  // would fire within the 79 steps that follow; with it, the call comes on the 80th.
  for (int frame = 0; frame < 60; ++frame) Frame(kStep);
  In().keys['A'] = 0x80;
  Frame(kStep);
  In().keys['A'] = 0;
  for (int frame = 0; frame < 79; ++frame) Frame(kStep);
  EXPECT_EQ(Global("idle"), "2") << "the key started the wait again";
  Frame(kStep);
  EXPECT_EQ(Global("idle"), "3");
}

TEST_F(StandTouchTest, AHalfTransparentStandNeitherReactsNorCounts) {
  add_stand_touch(u"stand", "touch", 0.0f, 0.0f, 40.0f, 40.0f);
  AddIdle("rest", 1.0);
  // The top byte is the alpha, here 128 of 255.
  stand_->color = 0x80FFFFFFu;
  ClickAt(200, 400);
  // 120 frames are 1.875 s, well past the interval of 1 s.
  for (int frame = 0; frame < 120; ++frame) Frame();
  EXPECT_EQ(Global("touched"), "0");
  EXPECT_EQ(Global("idle"), "0");
  // Still exactly the full interval: the count-down stood still, rather than running out with its
  // call held back.
  EXPECT_EQ(stand_records()[0].idle_triggers[0].remaining, 1.0);
  stand_->color = 0xFFFFFFFFu;
  ClickAt(200, 400);
  EXPECT_EQ(Global("touched"), "1");
}

TEST_F(StandTouchTest, NothingIsCheckedWhileTheSceneIsHeldOrThePageWaits) {
  add_stand_touch(u"stand", "touch", 0.0f, 0.0f, 40.0f, 40.0f);
  // Each condition is set alone, so each must stop the check by itself. The last click, with both
  // cleared, shows that the area would have reacted.
  Waits().link_hold = 1;
  ClickAt(200, 400);
  Waits().link_hold = 0;
  Waits().page_wait = 1;
  ClickAt(200, 400);
  Waits().page_wait = 0;
  EXPECT_EQ(Global("touched"), "0");
  ClickAt(200, 400);
  EXPECT_EQ(Global("touched"), "1");
}

TEST_F(StandTouchTest, ARemovedLayersRecordGoesAtTheNextCheck) {
  add_stand_touch(u"stand", "touch", 0.0f, 0.0f, 40.0f, 40.0f);
  // A record can be added for a name that has no layer; it is the next check that drops it.
  add_stand_touch(u"gone", "touch", 0.0f, 0.0f, 40.0f, 40.0f);
  Frame();
  ASSERT_EQ(stand_records().size(), 1u);
  EXPECT_EQ(stand_records()[0].name, u"stand");
  tovrane::script::clear_objects(nullptr);
  Frame();
  EXPECT_TRUE(stand_records().empty());
}

TEST_F(StandTouchTest, TheCommandTakesAScriptsNumbers) {
  // The fractions give 0.25 x 1280 = 320 and 0.5 x 720 = 360. The script's 0/0 is NaN and becomes
  // 0, while 1e300 fits no int and is held at the largest one.
  ASSERT_TRUE(RunScript("_stand_touch('stand', 'touch', 0.25, 0.5, 0/0, 1e300)"));
  ASSERT_EQ(stand_records().size(), 1u);
  const tovrane::script::StandTouchArea& area = stand_records()[0].touches[0];
  EXPECT_EQ(area.function, "touch");
  EXPECT_EQ(area.x, 320);
  EXPECT_EQ(area.y, 360);
  EXPECT_EQ(area.w, 0) << "NaN";
  EXPECT_EQ(area.h, INT32_MAX);
}

}  // namespace
}  // namespace link_test
