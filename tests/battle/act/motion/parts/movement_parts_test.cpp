// The movement parts: step holds and directions, the user's move and its approach, and blows with
// piles (slide times, the pile entries' times and impacts, the turn of an unmoved subject, the
// impact sound and the stopped subjects' show).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/motion/parts/movement_parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/commands/steps.h"

namespace movement_parts_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using tovrane::h_rect_t;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// Parts built from this empty cursor keep their default fields until a test sets them.
act::arg_cursor NoArguments() { return act::arg_cursor(nullptr, nullptr, 0); }

// One cell, with its right and bottom edges one past it.
h_rect_t<int> Cell(const int x, const int y) { return {x, y, x + 1, y + 1}; }

// Looks at direct followers only and keeps the order they were pushed in, so a command waiting
// behind another node is not found. Use Reached for that.
template <class Command>
std::vector<std::shared_ptr<Command>> FollowersOf(const node_ptr& node) {
  std::vector<std::shared_ptr<Command>> found;
  for (const node_ptr& follower : node->followers())
    if (auto command = std::dynamic_pointer_cast<Command>(follower)) found.push_back(command);
  return found;
}

// Every node reached from `node`, depth first.
void Collect(const node_ptr& node, std::vector<node_ptr>& out) {
  // There is no record of visited nodes: one reached by two paths is listed twice, and a cycle
  // would recurse without end.
  for (const node_ptr& follower : node->followers()) {
    out.push_back(follower);
    Collect(follower, out);
  }
}

// Searches the whole tree below the node, which is needed where a command sits behind a wait or
// another command.
template <class Command>
std::vector<std::shared_ptr<Command>> Reached(const node_ptr& node) {
  std::vector<node_ptr> all;
  Collect(node, all);
  std::vector<std::shared_ptr<Command>> found;
  for (const node_ptr& each : all)
    if (auto command = std::dynamic_pointer_cast<Command>(each)) found.push_back(command);
  return found;
}

// Moment 2 and the approach keep their defaults, and the last argument fills both moment 6 and
// moment 7. Tests that need other values set them afterwards.
act::timing_t Timing(const double m1, const double m3, const double m4, const double m5, const double m7) {
  act::timing_t timing;
  timing.moment1 = m1;
  timing.moment3 = m3;
  timing.moment4 = m4;
  timing.moment5 = m5;
  timing.moment6 = m7;
  timing.moment7 = m7;
  return timing;
}

// The hold is the anchor's time plus the offset, less the current moment, and not below zero.
// Anchor 1 is moment 3 plus the approach, 0.4 + 0.1 = 0.5. Anchor 2 is moment 4: 0.6 + 0.25 =
// 0.85, of which 0.15 is left at moment 0.7. Anchor 3 is moment 5, 0.8 - 0.3 = 0.5, and 9 falls
// through to moment 7.
TEST(MovementSums, TheStepHoldsFromItsAnchorPlusOffsetUpToMomentSeven) {
  act::timing_t timing = Timing(0.2, 0.4, 0.6, 0.8, 1.0);
  timing.approach = 0.1;
  EXPECT_DOUBLE_EQ(act::step_hold_seconds(1, 0.0, timing, 0.0), 0.5);
  EXPECT_DOUBLE_EQ(act::step_hold_seconds(2, 0.25, timing, 0.0), 0.85);
  EXPECT_DOUBLE_EQ(act::step_hold_seconds(3, 0.0, timing, 0.3), 0.5);
  EXPECT_DOUBLE_EQ(act::step_hold_seconds(9, 0.0, timing, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(act::step_hold_seconds(2, 0.25, timing, 0.7), 0.15);  // capped at moment 7
  EXPECT_DOUBLE_EQ(act::step_hold_seconds(2, 0.25, timing, 1.5), 0.0);   // after moment 7
}

// The style picks the moment at which the move ends, and the current moment is taken off. Style 1
// gives 0.2 + 0.05 = 0.25 and style 2 gives 0.4 - 0.1 = 0.3. Style 7 ends at moment 7, 1.0,
// despite an offset of 5.0, and a move begun after its end takes no time.
TEST(MovementSums, TheUserMoveEndsByItsStyle) {
  const act::timing_t timing = Timing(0.2, 0.4, 0.6, 0.8, 1.0);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(0, 0.0, timing, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(1, 0.05, timing, 0.0), 0.25);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(2, 0.0, timing, 0.1), 0.3);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(3, 0.0, timing, 0.0), 0.6);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(4, 0.0, timing, 0.0), 0.8);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(7, 5.0, timing, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(act::user_move_seconds(4, 0.0, timing, 2.0), 0.0);
}

// Four cells at 0.2 each take 0.8, and the direction adds 0.045. A rooted subject's time grows
// with the cube root of the distance, so the same four cells take about 0.317 before the bonus.
// Directions 8 and -1 add nothing.
TEST(MovementSums, ABlowSlidesAtTheCellTimeWithTheDirectionBonus) {
  constexpr double cell_time = 0.2;
  const double straight =
      act::blow_seconds(Cell(0, 0), Cell(4, 0), cell_time, false) + act::blow_direction_bonus(0.9f, 2);
  EXPECT_NEAR(straight, 0.845, 1e-6);
  const double rooted = act::blow_seconds(Cell(0, 0), Cell(0, 4), cell_time, true) + act::blow_direction_bonus(0.9f, 4);
  EXPECT_NEAR(rooted, std::cbrt(4.0) * 0.2 + 0.045, 1e-6);
  EXPECT_EQ(act::blow_direction_bonus(0.9f, 8), 0.0);
  EXPECT_EQ(act::blow_direction_bonus(0.9f, -1), 0.0);
}

TEST(MovementPrepare, AStepMarksTheRecordStepped) {
  act::arg_cursor args = NoArguments();
  const act::step_t part(args);
  act::action_t action;
  act::timing_t timing;
  // A blank interface is enough here, because this preparation works on the timing record.
  ui::interface_t unused{};
  part.prepare(unused, action, 0.0, timing);
  EXPECT_TRUE(timing.stepped);
}

// The approach pushes moments 1, 3, 5, 6 and 7 back by 0.5 and leaves moment 4 where it was.
// Moment 2 ends at 0.2, the value moment 1 had on entry.
TEST(MovementPrepare, TheUserMoveAddsItsApproachAndTheReadyDelay) {
  act::arg_cursor args = NoArguments();
  const act::user_move_t part(args);
  act::action_t action;
  action.user.area_before = Cell(0, 0);
  action.user.area_after = Cell(5, 0);  // five cells: half a second
  act::timing_t timing = Timing(0.2, 0.4, 0.6, 0.8, 1.0);
  timing.moment2 = 0.05;
  ui::interface_t unused{};
  part.prepare(unused, action, 0.0, timing);
  EXPECT_DOUBLE_EQ(timing.approach, 0.5);
  EXPECT_DOUBLE_EQ(timing.moment2, 0.2);
  EXPECT_DOUBLE_EQ(timing.moment1, 0.7);
  EXPECT_DOUBLE_EQ(timing.moment3, 0.9);
  EXPECT_DOUBLE_EQ(timing.moment4, 0.6);
  EXPECT_DOUBLE_EQ(timing.moment5, 1.3);
  EXPECT_DOUBLE_EQ(timing.moment6, 1.5);
  EXPECT_DOUBLE_EQ(timing.moment7, 1.5);
  ASSERT_TRUE(timing.delay.has_value());
  EXPECT_DOUBLE_EQ(timing.delay->time, 0.5);
  // The delay starts at 1.0 and takes 0.5, so it runs out at the new moment 7, 1.5.
  EXPECT_DOUBLE_EQ(timing.delay->start, 1.0);
  EXPECT_TRUE(timing.delay->name == tovrane::string_t("READY"));
  EXPECT_EQ(timing.delay->mode, 3);
}

TEST(MovementPrepare, AUserThatStaysLeavesTheRecord) {
  act::arg_cursor args = NoArguments();
  const act::user_move_t part(args);
  act::action_t action;
  // Equal areas mean there is no approach, so neither the moments nor the delay may be touched.
  action.user.area_before = action.user.area_after = Cell(3, 3);
  act::timing_t timing = Timing(0.2, 0.4, 0.6, 0.8, 1.0);
  ui::interface_t unused{};
  part.prepare(unused, action, 0.0, timing);
  EXPECT_DOUBLE_EQ(timing.moment7, 1.0);
  EXPECT_FALSE(timing.delay.has_value());
}

// A subject pushed from `from` to `to`.
act::subject_t& AddSubject(act::action_t& action, const UNIT_ID unit, const h_rect_t<int> from,
                           const h_rect_t<int> to) {
  act::subject_t& subject = action.subjects.emplace_back();
  subject.unit = unit;
  subject.area_before = from;
  subject.area_after = to;
  // A fixed turn direction, so that a subject which does not move still has somewhere to turn.
  subject.turn_to = 2;
  return subject;
}

// Each entry's time builds on that of the unit before it, so an error in the first carries into
// the second. The checks therefore cover both the formula and the final number.
TEST(MovementPrepare, TwoPiledEntriesTakeTheirTimesFromTheUnitBeforeThem) {
  act::arg_cursor args = NoArguments();
  act::blow_t part(args);
  part.cell_time = 0.2;
  act::action_t action;
  action.direction = 2;
  act::subject_t& subject = AddSubject(action, UNIT_ID{2}, Cell(0, 0), Cell(2, 0));
  auto first = std::make_shared<act::pileup_t>();
  first->area_before = Cell(3, 0);
  first->area_after = Cell(5, 0);
  auto second = std::make_shared<act::pileup_t>();
  second->area_before = Cell(6, 0);
  second->area_after = Cell(6, 0);
  // The pile is a linked list from the subject to the first entry to the second, and preparing the
  // blow fills in times along it in that order.
  first->chain = second;
  subject.chain = first;
  act::timing_t timing = Timing(0.2, 0.4, 0.6, 0.8, 1.0);
  ui::interface_t unused{};
  part.prepare(unused, action, 0.0, timing);

  // The subject slides 2 cells toward the first entry at 3: a = 9, b = 1, r = 0.9.
  EXPECT_NEAR(first->travel, 0.4, 1e-6);
  // The ratio is a / (a + b) = 9 / 10. The first entry is then reached at 0.4 * 0.9 = 0.36, before
  // the two full cells of the slide are over.
  EXPECT_NEAR(first->ratio, 0.9, 1e-6);
  EXPECT_NEAR(first->time, 0.36, 1e-6);
  // The first entry slides 2 cells toward the second at 6: a = 9, b = 1 again.
  EXPECT_NEAR(second->time, first->time + second->travel * second->ratio, 1e-12);
  // The second entry is reached at 0.36 + 0.4 * 0.9 = 0.72.
  EXPECT_NEAR(second->time, 0.72, 1e-6);
  // The impact comes shortly after the contact: 0.36 + 0.15 - 0.02 = 0.49 for the first entry and
  // 0.72 + 0.15 - 0.02 = 0.85 for the second.
  EXPECT_NEAR(first->impact, first->time + 0.15 - first->travel * 0.05, 1e-12);
  EXPECT_NEAR(second->impact, second->time + 0.15 - second->travel * 0.05, 1e-12);
  // The record is extended by the last entry's time plus 0.15, from 1.0 to 1.87, so later parts
  // see the whole pile-up within the action.
  EXPECT_NEAR(timing.moment7, 1.0 + 0.72 + 0.15, 1e-6);
  EXPECT_NEAR(timing.moment6, timing.moment7, 1e-12);
}

// Emits parts onto separate movement and show heads and inspects the commands hung there without
// running them. The timing is the one the sums are tested with, so the durations can be compared.
class MovementEmit : public act_fixture::ActRigTest {
 protected:
  node_ptr move_head = facade.wait_time(0.0);
  node_ptr show_head = facade.wait_time(0.0);
  act::heads_t Heads() const { return {move_head, show_head}; }
  act::action_t action;
  act::timing_t timing = Timing(0.2, 0.4, 0.6, 0.8, 1.0);
  act::motion_t motion;
};

TEST_F(MovementEmit, AnActionWithoutDirectionStepsItsSubjectsWithNone) {
  act::arg_cursor args = NoArguments();
  act::step_t part(args);
  part.self = false;  // no selection bit reads as every unit
  part.others = true;
  part.others_alt = part.others_multi = false;
  // A distance other than zero, so it is the missing direction that keeps the step in place.
  part.distance = 1.0f;
  action.direction = 8;
  AddSubject(action, UNIT_ID{2}, Cell(1, 1), Cell(1, 1));
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  const auto steps = FollowersOf<ui::step_t>(move_head);
  ASSERT_EQ(steps.size(), 1u);
  // Without a direction the step goes nowhere: out where it stands.
  EXPECT_FLOAT_EQ(steps[0]->out_point.x, steps[0]->back_point.x);
  EXPECT_FLOAT_EQ(steps[0]->out_point.z, steps[0]->back_point.z);
}

// Repeats the sums for the hold through a real emission, which checks that the part passes on its
// anchor, offset and moment. Anchor 0 holds until moment 7, as an unknown anchor does.
TEST_F(MovementEmit, TheStepHoldsFromItsAnchorThroughEmit) {
  struct hold_case_t {
    std::int32_t anchor;
    double offset;
    double moment;
    double hold;
  };
  timing.approach = 0.1;
  const hold_case_t cases[] = {{1, 0.0, 0.0, 0.5}, {2, 0.25, 0.0, 0.85}, {3, 0.0, 0.3, 0.5}, {0, 0.0, 0.0, 1.0},
                               {2, 0.25, 1.5, 0.0}};
  for (const hold_case_t& c : cases) {
    SCOPED_TRACE(c.anchor);
    act::arg_cursor args = NoArguments();
    act::step_t part(args);
    part.self = true;
    part.others = part.others_alt = part.others_multi = false;
    part.anchor = c.anchor;
    part.offset = c.offset;
    // A fresh head for each case, since followers of earlier cases would otherwise be counted too.
    node_ptr head = facade.wait_time(0.0);
    part.emit({head, show_head}, facade, action, c.moment, timing, motion, false);
    const auto steps = FollowersOf<ui::step_t>(head);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0]->delay, c.hold, 1e-12);
    EXPECT_EQ(FollowersOf<ui::wait_time_t>(steps[0]).size(), 1u);  // the user's own step pauses after
  }
}

TEST_F(MovementEmit, FromTheStartSubjectsStepTowardTheUsersEndCentre) {
  act::arg_cursor args = NoArguments();
  act::step_t part(args);
  part.self = false;
  part.others = true;
  part.others_alt = part.others_multi = false;
  part.from_start = true;
  part.height = 0.5f;  // half the way
  action.direction = 2;
  action.user.area_after = Cell(1, 1);
  AddSubject(action, UNIT_ID{2}, Cell(5, 1), Cell(5, 1));
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  const auto steps = FollowersOf<ui::step_t>(move_head);
  ASSERT_EQ(steps.size(), 1u);
  // The subject at x = 5 goes half the way to the user's end at x = 1: 5 + 0.5 * (1 - 5) = 3.
  const tovrane::horizontal_t<int> halfway{3, 1};
  // The expected step is built with direction 6, not the action's 2. The delay is copied from the
  // emitted step, so the comparison is about the points alone.
  const auto expected = ui::make_step_plain(*facade.impl, UNIT_ID{2}, {5, 1}, 6, part.lift, part.out_time,
                                            part.back_time, part.distance, part.height, &halfway, steps[0]->delay);
  EXPECT_EQ(steps[0]->out_point, expected->out_point);
  part.from_start = false;  // by distance in the direction away from the user
  // The first step still hangs on move_head, so the second emission gets its own head.
  node_ptr head = facade.wait_time(0.0);
  part.emit({head, show_head}, facade, action, 0.0, timing, motion, false);
  const auto plain = FollowersOf<ui::step_t>(head);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NE(plain[0]->out_point, expected->out_point);
}

TEST_F(MovementEmit, ACompanionStepsNothing) {
  act::arg_cursor args = NoArguments();
  act::step_t part(args);
  part.self = true;
  part.others = true;
  AddSubject(action, UNIT_ID{2}, Cell(1, 1), Cell(1, 1));
  // The last argument marks a companion. It overrides self and others, both of which are set here
  // and would otherwise give steps.
  part.emit(Heads(), facade, action, 0.0, timing, motion, true);
  EXPECT_TRUE(move_head->followers().empty());
}

// Preparing such a move leaves the timing alone, but emitting it still pushes a move.
TEST_F(MovementEmit, TheUserMovesEvenWhenItStays) {
  act::arg_cursor args = NoArguments();
  act::user_move_t part(args);
  action.user.unit = UNIT_ID{1};
  action.user.area_before = action.user.area_after = Cell(2, 2);
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  const auto moves = FollowersOf<ui::move2_t>(move_head);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_DOUBLE_EQ(moves[0]->duration, 0.2);  // style 1: moment 1
}

TEST_F(MovementEmit, FollowersMoveWithTheUser) {
  act::arg_cursor args = NoArguments();
  act::user_move_t part(args);
  action.user.unit = UNIT_ID{1};
  action.user.area_after = Cell(2, 2);
  action.followers[UNIT_ID{5}].unit = UNIT_ID{5};
  action.followers[UNIT_ID{4}].unit = UNIT_ID{4};
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  // One move for the user and one for each of the two followers.
  EXPECT_EQ(FollowersOf<ui::move2_t>(move_head).size(), 3u);
}

TEST_F(MovementEmit, AnUnmovedUnpiledSubjectOnlyTurns) {
  act::arg_cursor args = NoArguments();
  act::blow_t part(args);
  part.cell_time = 0.2;
  AddSubject(action, UNIT_ID{2}, Cell(1, 1), Cell(1, 1));
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  ASSERT_EQ(move_head->followers().size(), 1u);
  // The whole tree is searched, so a slide or a bump hidden behind the turn would be found as
  // well.
  EXPECT_TRUE(Reached<ui::move2_t>(move_head).empty());
  EXPECT_TRUE(Reached<ui::step_t>(move_head).empty());
}

TEST_F(MovementEmit, AFreeSubjectSlidesToItsEndCell) {
  act::arg_cursor args = NoArguments();
  act::blow_t part(args);
  part.cell_time = 0.2;
  AddSubject(action, UNIT_ID{2}, Cell(0, 0), Cell(4, 0));
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  const auto moves = FollowersOf<ui::move2_t>(move_head);
  ASSERT_EQ(moves.size(), 1u);
  // The same sum as for a straight blow: 4 * 0.2 + 0.045.
  EXPECT_NEAR(moves[0]->duration, 0.845, 1e-6);
}

TEST_F(MovementEmit, PiledEntriesAreBlownAtTheirImpactsAfterTheSound) {
  act::arg_cursor args = NoArguments();
  act::blow_t part(args);
  part.cell_time = 0.2;
  action.direction = 2;
  act::subject_t& subject = AddSubject(action, UNIT_ID{2}, Cell(0, 0), Cell(2, 0));
  subject.stopped = true;
  auto first = std::make_shared<act::pileup_t>();
  first->unit = UNIT_ID{3};
  first->area_before = Cell(3, 0);
  first->area_after = Cell(5, 0);
  auto second = std::make_shared<act::pileup_t>();
  second->unit = UNIT_ID{4};
  second->area_before = second->area_after = Cell(6, 0);
  // The anchored pile record is what makes the second entry bump in place, where the first one,
  // which has no record, slides.
  second->pile = std::make_unique<tovrane::battle::act::pile_record_t>();
  second->pile->anchored = true;
  first->chain = second;
  subject.chain = first;
  ui::interface_t unused{};
  // Has to run before the emission, which takes the entries' times and impacts from what is filled
  // in here.
  part.prepare(unused, action, 0.0, timing);
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);

  // The subject's own slide, then one wait per entry leading to its sound and its blow.
  const auto waits = FollowersOf<ui::wait_time_t>(move_head);
  // The subject's slide is also a follower of this head but no wait, so the waits follow the order
  // of the entries.
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(Reached<ui::move2_t>(waits[0]).size(), 1u);  // the free first entry slides
  EXPECT_EQ(Reached<ui::step_t>(waits[1]).size(), 1u);   // the anchored second one bumps
  // The stopped subject is shown until half a second after every blow: a watch on the show head.
  EXPECT_EQ(show_head->followers().size(), 1u);
}

TEST_F(MovementEmit, TheMotionsOptionBitHidesNoStoppedSubject) {
  act::arg_cursor args = NoArguments();
  act::blow_t part(args);
  part.cell_time = 0.2;
  act::subject_t& subject = AddSubject(action, UNIT_ID{2}, Cell(0, 0), Cell(2, 0));
  subject.stopped = true;
  // With this bit set the stopped subject gets no show of its own, and nothing follows its slide
  // either.
  motion.options = 1;
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  ASSERT_EQ(move_head->followers().size(), 1u);  // only the slide: no show before it
  EXPECT_TRUE(move_head->followers()[0]->followers().empty());
  motion.options = 0;
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  // The first emission left one follower, and this one adds two.
  EXPECT_EQ(move_head->followers().size(), 3u);  // the show and the slide (with its release after)
}

// The points are plain midpoints of the edges: (6 + 8) / 2 = 7 and (8 + 10) / 2 = 9, with home at
// (2 + 4) / 2 = 3. An unset area gives NaN, so that no real place is mistaken for a target.
TEST(MovementSums, AUserWithoutMasterRecordFallsOntoTheTargetCentre) {
  act::user_t user;
  user.area_after = {2, 2, 4, 4};
  const act::fall_points_t points = act::fall_points(user, {6, 8, 8, 10});
  EXPECT_FLOAT_EQ(points.target.x, 7.0f);
  EXPECT_FLOAT_EQ(points.target.y, 9.0f);
  EXPECT_FLOAT_EQ(points.home.x, 3.0f);
  const act::fall_points_t unset = act::fall_points(user, act::unset_area);
  EXPECT_TRUE(std::isnan(unset.target.x));
  EXPECT_TRUE(std::isnan(unset.target.y));
}

TEST_F(MovementEmit, AWarpOfAnotherKindPushesNothing) {
  act::arg_cursor args = NoArguments();
  act::warp_t part(args);
  part.kind = 3;
  act::subject_t& subject = AddSubject(action, UNIT_ID{2}, Cell(1, 1), Cell(3, 3));
  // The subject is effective, so it is the kind alone that keeps the warp from being pushed.
  action.effective.push_back(&subject);
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  EXPECT_TRUE(move_head->followers().empty());
}

TEST_F(MovementEmit, AWarpedPlayerIsReframedBeforeItLands) {
  act::arg_cursor args = NoArguments();
  act::warp_t part(args);
  part.kind = 2;
  act::subject_t& subject = AddSubject(action, UNIT_ID{2}, Cell(1, 1), Cell(3, 3));
  // This display bit is what brings the camera step into the chain.
  subject.display = 0x01;
  action.effective.push_back(&subject);
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  // One chain: the regard's end, the camera, then the placing and the sink.
  ASSERT_EQ(move_head->followers().size(), 1u);
  // The sink must be found below the camera node and not directly on the head, or the subject
  // would land before the view has moved.
  const node_ptr camera = move_head->followers()[0]->followers().at(0);
  EXPECT_EQ(Reached<ui::subside_t>(camera).size(), 1u);
  EXPECT_TRUE(FollowersOf<ui::subside_t>(move_head).empty());
}

TEST_F(MovementEmit, ALungeOfAnotherKindStillGoesTowardNoPoint) {
  act::arg_cursor args = NoArguments();
  act::recipro_t part(args);
  part.kind = 0;
  action.user.area_after = Cell(2, 2);
  part.emit(Heads(), facade, action, 0.0, timing, motion, false);
  const auto lunges = FollowersOf<ui::recipro_t>(move_head);
  ASSERT_EQ(lunges.size(), 1u);
  // NaN compares unequal even to itself, so this has to be tested with isnan. The lunge is pushed
  // all the same.
  EXPECT_TRUE(std::isnan(lunges[0]->point_one.x));
}

}  // namespace movement_parts_test
