// The act batch on the bare rig: how moves and actions follow one another (the pause after a
// move, moves side by side, chained actions, the mirror's actor container), the gates in
// `record` and `on_enemy_t`, the token and held objects, and what its end appends.
#include "battle/act/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/act/act_fixture.h"
#include "battle/act/views.h"
#include "core/scene3d/has_3d.h"

namespace {

using act_fixture::ActRigTest;
using act_fixture::node_ptr;
using act_fixture::UNIT_ID;
namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;

class ActBatch : public ActRigTest {
 protected:
  // An empty list makes a start depend on the acting unit alone.
  const std::vector<act::subject_t> no_subjects{};
};

// begin_action takes the unit, its subjects, a chain key (0 for none) and whether the action is
// own-only. It looks at the step before it to decide on the pause.
TEST_F(ActBatch, AnActionRightAfterAMoveStartsWithAQuarterSecondPause) {
  act::act_batch_t batch(facade);
  batch.begin_move(UNIT_ID{5});
  const node_ptr start = batch.begin_action(UNIT_ID{5}, no_subjects, 0, false);
  const auto* pause = dynamic_cast<ui::wait_time_t*>(start.get());
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->remaining, 0.25);
  // Step kinds are 1 for a move and 2 for an action; the next call reads this value.
  EXPECT_EQ(batch.prev_step, 2);
  // The pause itself is recorded as the unit's last start, so what follows the unit queues behind
  // the pause and not beside it.
  EXPECT_EQ(batch.last.at(UNIT_ID{5}), start);
  EXPECT_EQ(batch.seq_node.lock(), start);

  // prev_step is now 2, so the answer is the plain wait on what the unit is doing.
  const node_ptr next = batch.begin_action(UNIT_ID{5}, no_subjects, 0, false);  // after an action: no pause
  EXPECT_EQ(dynamic_cast<ui::wait_time_t*>(next.get()), nullptr);
  EXPECT_NE(dynamic_cast<ui::wait_watch_t*>(next.get()), nullptr);
}

// note_step only keeps the books: given the kind, unit and key, it answers which unit to wait for
// (0 for none) and whether this unit has already moved in the current run of moves.
TEST_F(ActBatch, NotedStepsWaitForThePreviousUnitExceptBetweenMoves) {
  act::act_batch_t batch(facade);
  EXPECT_EQ(batch.note_step(1, UNIT_ID{5}, 0).previous, UNIT_ID{0});
  const auto second_move = batch.note_step(1, UNIT_ID{6}, 0);
  EXPECT_EQ(second_move.previous, UNIT_ID{0});  // consecutive moves do not wait for each other
  EXPECT_FALSE(second_move.already_moved);
  // Unit 5 stays in `movers` through unit 6's move, since only an action empties the set.
  EXPECT_TRUE(batch.note_step(1, UNIT_ID{5}, 0).already_moved);
  EXPECT_EQ(batch.movers, (std::set<UNIT_ID>{UNIT_ID{5}, UNIT_ID{6}}));
  const auto action = batch.note_step(2, UNIT_ID{6}, 4);
  // The step just before was unit 5's second move, so 5 is the answer although unit 6 moved too.
  EXPECT_EQ(action.previous, UNIT_ID{5});
  EXPECT_TRUE(batch.movers.empty());
  EXPECT_EQ(batch.seq_key, 4);
  EXPECT_EQ(batch.note_step(2, UNIT_ID{7}, 0).previous, UNIT_ID{6});  // actions wait for each other
  // A move is free of waiting only after another move; after unit 7's action it waits.
  EXPECT_EQ(batch.note_step(1, UNIT_ID{8}, 0).previous, UNIT_ID{7});
}

TEST_F(ActBatch, ConsecutiveMovesRunSideBySide) {
  // Only unit 5 is busy. The bounds below count its 1.0 s as at least eight frames, so a second
  // move that wrongly waited for it would also come at frame 8 or later.
  Busy(UNIT_ID{5}, 1.0, true);
  act::act_batch_t batch(facade);
  batch.begin_move(UNIT_ID{5})->push(Mark("first move"));
  batch.begin_move(UNIT_ID{6})->push(Mark("second move"));
  Steps(12);
  EXPECT_GT(FrameOf("second move"), 0);
  EXPECT_LT(FrameOf("second move"), 4);  // not behind unit 5
  EXPECT_GE(FrameOf("first move"), 8);
}

// Continuing means that the same start node is handed back. It takes an equal key other than 0 and
// a start that is still alive, which the batch watches through a weak pointer.
TEST_F(ActBatch, AnActionWithTheSameKeyContinuesTheLastChainWhileItsStartLives) {
  act::act_batch_t batch(facade);
  const node_ptr first = batch.begin_action(UNIT_ID{5}, no_subjects, 7, false);
  EXPECT_EQ(batch.begin_action(UNIT_ID{5}, no_subjects, 7, false), first);
  EXPECT_NE(batch.begin_action(UNIT_ID{5}, no_subjects, 8, false), first);  // another key
  // The call above made 8 the current key, so this one continues that chain and gives its node.
  const node_ptr keyed = batch.begin_action(UNIT_ID{5}, no_subjects, 8, false);
  EXPECT_NE(batch.begin_action(UNIT_ID{5}, no_subjects, 0, false), keyed);  // key 0 never continues

  node_ptr again = batch.begin_action(UNIT_ID{6}, no_subjects, 9, false);
  const std::weak_ptr<tovrane::driver::node_t> seen = again;
  // `last` and `again` are strong references to the start. Both must go, or the node would outlive
  // its run and the chain would still count as alive.
  batch.last.clear();
  again.reset();
  Steps(3);
  ASSERT_TRUE(seen.expired()) << "the start ran and was let go";
  // The key still matches, but the watched start is gone, so a new wait has to be made; pushing
  // onto a finished start is what this prevents.
  const node_ptr fresh = batch.begin_action(UNIT_ID{6}, no_subjects, 9, false);
  EXPECT_NE(dynamic_cast<ui::wait_watch_t*>(fresh.get()), nullptr);
  EXPECT_FALSE(fresh->finished());
}

TEST_F(ActBatch, ContinuingAfterAMoveStillPauses) {
  act::act_batch_t batch(facade);
  const node_ptr first = batch.begin_action(UNIT_ID{5}, no_subjects, 7, false);
  batch.seq_kind = 2;  // as if nothing came between
  // The fields are set by hand to get a chain that is still open although the last step was a
  // move.
  batch.prev_step = 1;
  const node_ptr continued = batch.begin_action(UNIT_ID{5}, no_subjects, 7, false);
  ASSERT_NE(dynamic_cast<ui::wait_time_t*>(continued.get()), nullptr);
  ASSERT_EQ(first->followers().size(), 1u);
  // The pause hangs behind the chain's first start as its only follower, so the chain is continued
  // and no second one begins.
  EXPECT_EQ(first->followers()[0], continued);
}

TEST_F(ActBatch, AnActionWaitsForItsSubjectsAndAnOwnOnlyActionOnlyForItsUnitInRoot) {
  // Unit 3 is the subject of both actions, so its 0.5 s separates them: the first has to wait for
  // it and the second must not.
  Busy(UNIT_ID{3}, 0.5, true);
  std::vector<act::subject_t> subjects(1);
  subjects[0].unit = UNIT_ID{3};
  act::act_batch_t batch(facade);
  batch.begin_action(UNIT_ID{5}, subjects, 0, false)->push(Mark("with subject"));
  // A second batch keeps the own-only action from being ordered behind the first one.
  act::act_batch_t own(facade);
  Busy(UNIT_ID{5}, 0.25, true);
  own.begin_action(UNIT_ID{5}, subjects, 0, true)->push(Mark("own only"));
  Steps(8);
  EXPECT_GE(FrameOf("with subject"), 4);
  EXPECT_GE(FrameOf("own only"), 2);
  // Frame 2 or later shows the wait for unit 5's own 0.25 s; before frame 4 shows that subject 3,
  // though passed in, was left out.
  EXPECT_LT(FrameOf("own only"), 4);
}

TEST_F(ActBatch, AMirrorMakesTheNextStepJoinInTheActorContainerOnce) {
  act::act_batch_t batch(facade);
  batch.mirror_unit = UNIT_ID{5};
  const node_ptr action = batch.begin_action(UNIT_ID{5}, no_subjects, 0, false);
  // The mirror is used up by the first step that meets it, so the second action below gets an
  // ordinary wait again.
  EXPECT_EQ(batch.mirror_unit, UNIT_ID{0});
  EXPECT_EQ(dynamic_cast<ui::wait_watch_t*>(action.get()), nullptr);  // the join itself
  EXPECT_NE(dynamic_cast<ui::wait_watch_t*>(batch.begin_action(UNIT_ID{5}, no_subjects, 0, false).get()), nullptr);

  // A move consumes the mirror in the same way, so it is set once more.
  batch.mirror_unit = UNIT_ID{6};
  const node_ptr move = batch.begin_move(UNIT_ID{6});
  EXPECT_EQ(batch.mirror_unit, UNIT_ID{0});
  EXPECT_EQ(dynamic_cast<ui::wait_watch_t*>(move.get()), nullptr);
  EXPECT_NE(dynamic_cast<ui::wait_watch_t*>(batch.begin_move(UNIT_ID{7}).get()), nullptr);
}

TEST_F(ActBatch, ARecordedStartWaitsForTheGateAndTheStartBothWhileTheGateStays) {
  // The stopper stays shut for as long as this object lives; resetting the pointer is what opens
  // it.
  auto closed = std::make_shared<int>(0);
  act::act_batch_t batch(facade);
  batch.gate = tovrane::driver::make_shared_stopper(closed);
  const node_ptr gated = batch.begin_action(UNIT_ID{5}, no_subjects, 0, false);
  gated->push(Mark("gated"));
  // With a gate present the start handed back is a stopper, so work pushed on it waits for the
  // gate as well as for the unit.
  EXPECT_NE(dynamic_cast<tovrane::driver::stopper_t*>(gated.get()), nullptr);
  EXPECT_EQ(batch.last.at(UNIT_ID{5}), gated);
  // The gate is not used up, so later starts in the batch wait for it too.
  EXPECT_NE(batch.gate, nullptr);
  Steps(4);
  EXPECT_EQ(FrameOf("gated"), -1);
  closed.reset();
  Steps(3);
  // The first four frames passed with the gate shut, so a mark after frame 4 can only come from
  // its opening.
  EXPECT_GT(FrameOf("gated"), 4);
}

// record() takes a start, its unit, whether it continues a chain and whether it is own-only. Two
// separate closers let each gate open alone, which shows which one each start is waiting for.
TEST_F(ActBatch, AnOwnOnlyStartTakesTheOwnGateOrElseTheGate) {
  auto own_closed = std::make_shared<int>(0);
  auto closed = std::make_shared<int>(0);
  act::act_batch_t batch(facade);
  batch.gate = tovrane::driver::make_shared_stopper(closed);
  batch.gate_own = tovrane::driver::make_shared_stopper(own_closed);
  batch.record(facade.root()->push(facade.wait_time(0.0)), UNIT_ID{5}, false, true)->push(Mark("own"));
  batch.record(facade.root()->push(facade.wait_time(0.0)), UNIT_ID{6}, false, false)->push(Mark("other"));
  // Only starts recorded from here on are affected; "own" was already tied to this gate and still
  // waits for its closer.
  batch.gate_own.reset();
  batch.record(facade.root()->push(facade.wait_time(0.0)), UNIT_ID{7}, false, true)->push(Mark("fallback"));
  const node_ptr continuing = facade.root()->push(facade.wait_time(0.0));
  // A continuing start comes back unchanged even though a gate is set, since its chain was gated
  // when it began.
  EXPECT_EQ(batch.record(continuing, UNIT_ID{8}, true, true), continuing);
  // This opens only the own gate, so "own" runs while "other" and "fallback" stay behind the
  // general one.
  own_closed.reset();
  Steps(3);
  EXPECT_GT(FrameOf("own"), 0);
  EXPECT_EQ(FrameOf("other"), -1);
  EXPECT_EQ(FrameOf("fallback"), -1);
  closed.reset();
  Steps(3);
  EXPECT_GT(FrameOf("other"), 0);
  EXPECT_GT(FrameOf("fallback"), 0);
}

class ActOnEnemy : public ActRigTest {
 protected:
  std::shared_ptr<act::on_enemy_t> Order() { return std::make_shared<act::on_enemy_t>(0); }
};

TEST_F(ActOnEnemy, WithoutAHeldGateItAnswersItsStart) {
  act::act_batch_t batch(facade);
  auto closed = std::make_shared<int>(0);
  // `holding` stays false, so the order must leave this gate alone: it is neither started nor
  // recorded as the unit's last step.
  batch.gate = tovrane::driver::make_shared_stopper(closed);  // a gate, but nothing held
  auto order = Order();
  order->unit = UNIT_ID{5};
  order->serial = true;
  order->detached = false;
  order->run(batch);
  const act::push_handle_t last = batch.last.at(UNIT_ID{5});
  EXPECT_EQ(dynamic_cast<tovrane::driver::stopper_t*>(last.get()), nullptr);  // its own start
  EXPECT_FALSE(batch.gate->started());
}

TEST_F(ActOnEnemy, AHeldGateRunsOnItsOwnAndIsReplacedByAStopperWatchingIt) {
  act::act_batch_t batch(facade);
  auto closed = std::make_shared<int>(0);
  // The local pointer keeps the old gate alive after the batch replaces its own, so the
  // comparisons below have something to compare.
  const node_ptr old_gate = tovrane::driver::make_shared_stopper(closed);
  batch.gate = old_gate;
  batch.holding = true;
  auto order = Order();
  order->unit = UNIT_ID{5};
  order->serial = true;
  order->detached = false;
  order->run(batch);
  // The held gate has been put to run on its own and serves as the order's step, which is why
  // `last` names it.
  EXPECT_TRUE(old_gate->started());
  EXPECT_EQ(batch.last.at(UNIT_ID{5}), old_gate);
  auto* new_gate = dynamic_cast<tovrane::driver::stopper_t*>(batch.gate.get());
  ASSERT_NE(new_gate, nullptr);
  ASSERT_NE(batch.gate, old_gate);
  ASSERT_EQ(new_gate->watched.size(), 1u);
  // The new gate watches the old one weakly, so starts recorded later stay shut until the old gate
  // has run and been let go.
  EXPECT_EQ(new_gate->watched[0].lock(), old_gate);
}

class ActHold : public act_fixture::ActRigTest {};

TEST_F(ActHold, TheTokenIsReleasedAfterTheNodeOnce) {
  act::act_batch_t batch(facade);
  // Without a token there is nothing to release, and the answer is false.
  EXPECT_FALSE(batch.release_token(*facade.root()));
  batch.token = std::make_shared<int>(1);
  const std::weak_ptr<void> token = batch.token;
  const node_ptr wait = facade.root()->push(facade.wait_time(0.25));
  EXPECT_TRUE(batch.release_token(*wait));
  // The batch gives up its reference at once, which is why a second release finds nothing. The
  // object itself lives on until the 0.25 s wait is over.
  EXPECT_EQ(batch.token, nullptr);
  EXPECT_FALSE(token.expired());
  Steps(4);
  EXPECT_TRUE(token.expired());
}

TEST_F(ActHold, HoldingWithoutAMakerOnlyReleasesTheToken) {
  act::act_batch_t batch(facade);
  batch.token = std::make_shared<int>(1);
  const std::weak_ptr<void> token = batch.token;
  batch.hold_for_actor(*facade.root(), UNIT_ID{5}, nullptr);
  // No step was run: without a maker nothing is left to hold the token for, so it is dropped
  // during the call.
  EXPECT_TRUE(token.expired());
  EXPECT_EQ(batch.token, nullptr);
  EXPECT_FALSE(batch.holding);
}

TEST_F(ActHold, TheEndOfTheBatchReleasesItsTokenAfterTheActorCommands) {
  Busy(UNIT_ID{5}, 0.5);
  std::weak_ptr<void> token;
  {
    // The inner scope is the point of the test: the batch's destructor appends the release, and
    // the weak pointer outside sees when it happens.
    act::act_batch_t batch(facade);
    batch.token = std::make_shared<int>(1);
    token = batch.token;
  }
  // Unit 5 is busy for 0.5 s, about four frames, so the token is still held after three and gone
  // after six.
  Steps(3);
  EXPECT_FALSE(token.expired());
  Steps(3);
  EXPECT_TRUE(token.expired());
}

class ActRegard : public ActRigTest {
 protected:
  void SetUp() override {
    // Cell positions are measured from the middle of the grid, so the expected camera targets
    // below hold for 10 by 6 only.
    tovrane::stratum::grid_width = 10;
    tovrane::stratum::grid_height = 6;
  }
  void TearDown() override {
    // The sizes are globals and would carry over into other tests.
    tovrane::stratum::grid_width = 0;
    tovrane::stratum::grid_height = 0;
  }
  D3DXVECTOR3 Focus() { return rig.scene3d().part().context().camera->target(); }
};

TEST_F(ActRegard, TheEndOfABatchWithAnOpenRegardFramesItsUnitAgainAfterTheActorCommands) {
  // Aims the camera at another cell first, so that the later move to unit 4's area is visible.
  facade.root()->push(facade.camera(0, {0, 0}, 0.0f));
  const D3DXVECTOR3 before = Focus();
  Busy(UNIT_ID{4}, 0.5);
  {
    act::act_batch_t batch(facade);
    batch.regard_open = true;
    batch.regard_unit = UNIT_ID{4};
    batch.regard_area = {2, 1, 3, 2};
  }
  Steps(3);
  EXPECT_EQ(Focus(), before);
  Steps(3);
  // The figures fit 5 units a cell from the middle of the grid, using the area's first and last
  // values: x = (2 - 5) * 5 = -15 and z = (3 - 2) * 5 = 5.
  EXPECT_EQ(Focus(), D3DXVECTOR3(-15.0f, 0.0f, 5.0f));  // cell (2, 1), no height offset
}

TEST_F(ActRegard, EndingARegardOnlyWhenOneIsOpen) {
  act::act_batch_t batch(facade);
  // With no regard open the call answers false and has nothing to frame.
  EXPECT_FALSE(batch.end_regard(*facade.root()));
  batch.regard_open = true;
  batch.regard_area = {4, 2, 5, 3};
  EXPECT_TRUE(batch.end_regard(*facade.root()));
  EXPECT_FALSE(batch.regard_open);
  // The camera has moved without a step. By the same sum, x = (4 - 5) * 5 = -5 and z = (3 - 3) * 5
  // = 0.
  EXPECT_EQ(Focus(), D3DXVECTOR3(-5.0f, 0.0f, 0.0f));
}

}  // namespace
