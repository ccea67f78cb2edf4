// The damage part: which reactions it pushes and when (pile displays, the tokens' releases, the
// dodge, the shown stopped figures), and its sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/motion/parts/damage_part.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/chains/waits.h"
#include "battle/presentation/commands/steps.h"

namespace damage_part_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

act::arg_cursor NoDamageArgs() { return act::arg_cursor(nullptr, nullptr, 0); }

// The waits pushed directly on `head`, by their seconds, ascending.
std::vector<double> WaitsOn(const node_ptr& head) {
  std::vector<double> seconds;
  for (const node_ptr& node : head->followers())
    if (auto wait = std::dynamic_pointer_cast<ui::wait_time_t>(node)) seconds.push_back(wait->remaining);
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

TEST(DamageSums, TheMotionCodeIsClampedAndTheReactionLastsHalfASecond) {
  EXPECT_EQ(act::damage_motion_code(0), 11);
  EXPECT_EQ(act::damage_motion_code(150), 111);
  EXPECT_EQ(act::damage_motion_code(-20), 11);
  EXPECT_EQ(act::damage_motion_code(2147483647), 111);
  act::timing_t timing;
  timing.moment5 = 0.7;
  EXPECT_DOUBLE_EQ(act::reaction_seconds(timing, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(act::reaction_seconds(timing, 0.0), 0.7);
  timing.moment3 = 0.4;
  EXPECT_DOUBLE_EQ(act::dodge_hold_seconds(timing, std::nan("")), 0.625);
  timing.moment7 = 1.0;
  EXPECT_DOUBLE_EQ(act::dodge_hold_seconds(timing, 0.5), 1.1);
}

class DamageEmit : public act_fixture::ActRigTest {
 protected:
  DamageEmit() {
    timing.moment3 = 0.4;
    timing.moment5 = 0.6;
    timing.moment6 = 0.9;
    timing.moment7 = 1.0;
    action.user.unit = UNIT_ID{1};
  }
  act::subject_t& Subject(const UNIT_ID unit) {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.unit = unit;
    subject.turn_to = 2;
    subject.result = 2;
    return subject;
  }
  void Emit(const std::int32_t mode, const double moment = 0.0) {
    act::arg_cursor args = NoDamageArgs();
    act::damage_t part(args);
    part.mode = mode;
    part.emit({move_head, show_head}, facade, action, moment, timing, motion, false);
  }

  node_ptr move_head = facade.wait_time(0.0);
  node_ptr show_head = facade.wait_time(0.0);
  act::action_t action;
  act::timing_t timing;
  act::motion_t motion;
};

TEST_F(DamageEmit, ThePlainModeWithoutSubjectsPushesNothing) {
  Emit(0);
  EXPECT_TRUE(show_head->followers().empty());
}

TEST_F(DamageEmit, ThePlainModeShowsOnlyStoppedSubjectsAQuarterSecondBeforeMomentThree) {
  Subject(UNIT_ID{2});
  Subject(UNIT_ID{3}).stopped = true;
  Emit(0, 0.05);
  // The show's wait (0.4 - 0.05 - 0.25), the show token's release and the part token's.
  const std::vector<double> waits = WaitsOn(show_head);
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_NEAR(waits[0], 0.1, 1e-12);
  EXPECT_NEAR(waits[1], std::max(0.0, std::min(std::max(0.9 - 0.25, 0.6), 0.55 - 0.075)), 1e-12);
  EXPECT_NEAR(waits[2], 0.55, 1e-12);  // t_r
  Emit(0, 0.3);  // never before the part's moment
  EXPECT_EQ(WaitsOn(show_head).front(), 0.0);
}

TEST_F(DamageEmit, AMissedSubjectDodgesBackwardsWithFireOrOnlyTurns) {
  act::subject_t& missed = Subject(UNIT_ID{2});
  action.missed.push_back(&missed);
  Emit(1);
  const auto count_steps = [this] {
    std::vector<std::shared_ptr<ui::step_t>> steps;
    for (const node_ptr& node : show_head->followers())
      if (auto step = std::dynamic_pointer_cast<ui::step_t>(node)) steps.push_back(step);
    return steps;
  };
  const auto steps = count_steps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_DOUBLE_EQ(steps[0]->delay, 0.625);
  // "FIRE", the step, the part token's wait.
  EXPECT_EQ(show_head->followers().size(), 3u);

  show_head = facade.wait_time(0.0);
  Emit(2);
  EXPECT_TRUE(count_steps().empty());
  EXPECT_EQ(show_head->followers().size(), 2u);  // the turn and the part token's wait
}

TEST_F(DamageEmit, APileIsDisplayedAlongItsEntriesAndHeldToItsEnd) {
  act::subject_t& subject = Subject(UNIT_ID{2});
  action.effective.push_back(&subject);
  std::shared_ptr<act::pileup_t> next;
  for (const double time : {0.4, 0.2, 0.0}) {
    auto entry = std::make_shared<act::pileup_t>();
    entry->time = time;
    entry->chain = next;
    next = entry;
  }
  subject.chain = next;
  Emit(3);
  const std::vector<double> waits = WaitsOn(show_head);
  // The entries react with no delay of their own: their motions are held to moment 7 (1.0 s).
  ASSERT_EQ(waits.size(), 5u);
  EXPECT_NEAR(waits[0], 1.0 / 15.0, 1e-9);
  EXPECT_NEAR(waits[1], 0.2 + 1.0 / 15.0, 1e-9);
  EXPECT_NEAR(waits[2], 0.4 + 1.0 / 15.0, 1e-9);
  EXPECT_NEAR(waits[3], 0.6 + 0.4, 1e-9);  // the part token at t_r + 0.4 and the entries' hold
  EXPECT_NEAR(waits[4], 1.0, 1e-9);
}

TEST_F(DamageEmit, EqualDelaysShareAHoldToken) {
  for (const UNIT_ID unit : {UNIT_ID{2}, UNIT_ID{3}, UNIT_ID{4}}) Subject(unit);
  action.subjects[0].delay = 0.5;
  action.subjects[1].delay = 0.5;
  action.subjects[2].delay = 0.8;
  for (act::subject_t& subject : action.subjects) action.effective.push_back(&subject);
  Emit(1);
  // The part token's wait and one per distinct hold time.
  const std::vector<double> waits = WaitsOn(show_head);
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_NEAR(waits[0], 0.6, 1e-12);
  EXPECT_NEAR(waits[1], 1.5, 1e-12);
  EXPECT_NEAR(waits[2], 1.8, 1e-12);
}

TEST_F(DamageEmit, TheDefaultModeTurnsAndFlinchesOnOneNode) {
  act::subject_t& subject = Subject(UNIT_ID{2});
  action.effective.push_back(&subject);
  Emit(3);
  EXPECT_EQ(show_head->followers().size(), 3u);  // the turn, the flinch, the part token's wait
  EXPECT_TRUE(subject.shown);
}

TEST_F(DamageEmit, ASubjectWithoutDamageMotionFlinchesOnlyWhenFelled) {
  act::subject_t& subject = Subject(UNIT_ID{2});
  subject.no_damage_motion = true;
  subject.turn_to = -1;
  action.effective.push_back(&subject);
  Emit(1);
  EXPECT_EQ(show_head->followers().size(), 1u);  // only the part token's wait
  show_head = facade.wait_time(0.0);
  subject.doa = act::doa_felled;
  Emit(1);
  EXPECT_EQ(show_head->followers().size(), 3u);  // the flinch, the felled pose, the wait
  show_head = facade.wait_time(0.0);
  Emit(1 | 8);
  EXPECT_EQ(show_head->followers().size(), 2u);  // no felled pose
}

}  // namespace damage_part_test
