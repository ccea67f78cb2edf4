// The effect parts: the timing an effect gives the record, the hit marks' paths (one unit, several
// units, graded groups) and the parts that push nothing.
#include <gtest/gtest.h>

#include <memory>

#include "battle/act/act_fixture.h"
#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/motion/parts/effect_parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/effects/trajectory.h"

namespace effect_parts_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// A cursor over nothing, for parts whose fields the test sets itself or leaves at their defaults.
act::arg_cursor NoArgs() { return act::arg_cursor(nullptr, nullptr, 0); }

// The three calls work on one record, so each starts from what the last one left. At moment 0,
// moment 5 lies 0.5 above the second time: 0.2 gives 0.7. At moment 0.4 it is -0.2, the second
// time negated.
TEST(EffectTimes, MomentFiveFollowsTheSecondTimeAtTheStartAndIsItsNegativeLater) {
  act::timing_t timing;
  timing.moment6 = 2.0;
  timing.moment7 = 2.5;
  ui::effect_timing_t times;
  times.time1 = 0.1;
  times.time2 = 0.2;
  times.time3 = 0.3;
  act::apply_effect_times(timing, 0.0, times);
  EXPECT_DOUBLE_EQ(timing.moment3, 0.1);
  EXPECT_DOUBLE_EQ(timing.moment5, 0.7);
  EXPECT_DOUBLE_EQ(timing.moment6, 2.0);  // never lowered
  EXPECT_DOUBLE_EQ(timing.moment7, 2.5);
  act::apply_effect_times(timing, 0.4, times);
  EXPECT_DOUBLE_EQ(timing.moment3, 0.5);
  EXPECT_DOUBLE_EQ(timing.moment5, -0.2);
  // Moments 6 and 7 are raised to the moment plus the third time when that is later: 0.4 + 3.0 =
  // 3.4 passes both 2.0 and 2.5, where the earlier 0.3 and 0.7 did not.
  times.time3 = 3.0;
  act::apply_effect_times(timing, 0.4, times);
  EXPECT_DOUBLE_EQ(timing.moment6, 3.4);
  EXPECT_DOUBLE_EQ(timing.moment7, 3.4);
}

TEST(EffectTimes, ANegativeSecondTimeAtMomentMinusOneCountsAsTheStart) {
  act::timing_t timing;
  ui::effect_timing_t times;
  times.time2 = -0.25;
  act::apply_effect_times(timing, -1.0, times);
  // By the rule for the start, 0.5 plus the second time of -0.25 gives 0.25.
  EXPECT_DOUBLE_EQ(timing.moment5, 0.25);
}

// Keeps the movement head and the show head apart, so a test can tell which side a part pushes to.
// The pushed commands are counted and not invoked.
class EffectEmit : public act_fixture::ActRigTest {
 protected:
  act::subject_t& Hit(const UNIT_ID unit, const std::int32_t result, const bool critical = false) {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.unit = unit;
    subject.result = result;
    subject.critical = critical;
    subject.area_before = subject.area_after = {1, 1, 2, 2};
    return subject;
  }
  // Appends without clearing, so call it once, after the last Hit.
  void Effective() {
    for (act::subject_t& subject : action.subjects) action.effective.push_back(&subject);
  }
  act::heads_t Heads() const { return {move_head, show_head}; }

  // These initialisers use the base class's facade, which is already constructed when the members
  // of this class are.
  node_ptr move_head = facade.wait_time(0.0);
  node_ptr show_head = facade.wait_time(0.0);
  act::action_t action;
  act::timing_t timing;
  act::motion_t motion;
};

TEST_F(EffectEmit, MarkZeroAndSinglyZeroPushNothing) {
  Hit(UNIT_ID{2}, 2);
  Effective();
  act::arg_cursor args = NoArgs();
  act::hitmark_t mark(args);
  mark.mark = 0;
  mark.emit(Heads(), facade, action, 0.0, timing, motion, false);
  act::arg_cursor more = NoArgs();
  act::singly_t singly(more);
  singly.effect = 0;
  singly.emit(Heads(), facade, action, 0.0, timing, motion, false);
  EXPECT_TRUE(show_head->followers().empty());
  // The same part with a nonzero effect pushes one command, which shows that the empty list above
  // came from the zero.
  singly.effect = 7;
  singly.emit(Heads(), facade, action, 0.0, timing, motion, false);
  EXPECT_EQ(show_head->followers().size(), 1u);
}

TEST_F(EffectEmit, AGradedMarkSplitsIntoTheWeakAndTheStrongHits) {
  Hit(UNIT_ID{2}, 2);
  Hit(UNIT_ID{3}, 3);
  Effective();
  act::arg_cursor args = NoArgs();
  act::hitmark_t mark(args);
  mark.mark = 52;
  mark.emit(Heads(), facade, action, 0.0, timing, motion, false);
  // Results 2 and 3 form two groups, and each group adds one command.
  EXPECT_EQ(show_head->followers().size(), 2u);
}

TEST_F(EffectEmit, OneHitSubjectGetsOneMarkAndSoDoesTheUsersPlace) {
  Hit(UNIT_ID{2}, 3, true);
  Effective();
  act::arg_cursor args = NoArgs();
  act::hitmark_t mark(args);
  mark.mark = 52;
  mark.emit(Heads(), facade, action, 0.0, timing, motion, false);
  // The head is kept for the second emission, so the counts add up: one mark here, then one more
  // for a total of two.
  EXPECT_EQ(show_head->followers().size(), 1u);
  mark.at_user = true;
  mark.emit(Heads(), facade, action, 0.0, timing, motion, false);
  EXPECT_EQ(show_head->followers().size(), 2u);  // one group: the strong hit, at the user's place
}

TEST_F(EffectEmit, TheShakePushesOneCallback) {
  act::arg_cursor args = NoArgs();
  act::shake_t shake(args);
  shake.emit(Heads(), facade, action, 0.0, timing, motion, false);
  EXPECT_EQ(show_head->followers().size(), 1u);
}

}  // namespace effect_parts_test
