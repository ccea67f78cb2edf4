// The enemy's turn step on the movement floor: the chase toward the player, the patrol sweep of a
// room, the flight of an afraid enemy and its action put off to the end, the blind walk, a step
// that may not move, a reserved enemy, the chase that ends in reach, the alert's routing, the
// back-step attack's spacing, the hidden-blocker memory and the room-step limit. Each scenario
// with a dump of its orders and the enemy's state.
#include "battle/logic/npc/enemy_turn_fixture.h"

#include <gtest/gtest.h>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controller_store.h"
#include "battle/stratum/grid.h"
#include "battle/unit/valet_unit.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/global_object.h"
#include "support/golden_text.h"
#include "tlib/sys/random.h"

namespace enemy_turn_test {
namespace {

// The controller state stores cells as grid indexes (goal, trail, exit memory, remembered attack),
// so expected cells go through this before they are compared.
std::int32_t Index(Cell c) { return tovrane::stratum::grid_index(c); }

class EnemyTurn : public EnemyTurnTest {
 protected:
  // The flags are built only when there are none, because set_floor_effects is given the object
  // itself and needs one to write to. Call it before the first Run that should see the alert.
  void Alert() {
    if (!system.flags) system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
    tovrane::battle::test::set_floor_effects(*system.flags, {.alert = tovrane::battle::alert_state_t{3}});
  }
};

// From 1,1 the player at 4,3 lies both right and down, so the first step of the chase is the
// diagonal one to 2,2.
TEST_F(EnemyTurn, ASeededEnemyChasesThePlayerItSeesInItsRoom) {
  std::string first;
  for (int round = 0; round < 2; ++round) {
    // Orders, units and the shared counter go back to their start, so the second round differs
    // from the first in nothing the test controls. It is compared with the first dump, which was
    // itself checked against the golden text.
    list.clear();
    system.units.clear();
    system.shared_counter = 0;
    auto player = MakePlayer({4, 3});
    auto enemy = Seeded({1, 1}, 1);
    const std::int32_t result = Run(*enemy, player.get());
    EXPECT_EQ(result, -1);
    ASSERT_EQ(MoveCount(), 1u);
    EXPECT_EQ(At(*enemy), (Cell{2, 2}));
    EXPECT_EQ(logic::get_ai(*enemy).patience, 15) << "a perceived unit in its room";
    const std::string dump = Dump(*enemy, result);
    if (round == 0) {
      first = dump;
      EXPECT_TRUE(test_support::MatchesGoldenText(dump, "battle/logic/npc/enemy_chase.txt"));
    } else {
      EXPECT_EQ(dump, first) << "the same seed gives the same step";
    }
  }
}

TEST_F(EnemyTurn, AnEnemyThatSeesNoOneSweepsItsRoom) {
  auto player = MakePlayer({8, 5});  // in the other room
  auto enemy = Seeded({2, 2}, 3);
  const std::int32_t result = Run(*enemy, player.get());
  EXPECT_EQ(result, -1);
  EXPECT_EQ(MoveCount(), 1u);
  const logic::ai_t& ai = logic::get_ai(*enemy);
  // The sweep value can be negative, so its size is checked: 9 to 29 on either side of zero.
  EXPECT_GE(std::abs(ai.sweep_sign), 9);
  EXPECT_LE(std::abs(ai.sweep_sign), 29);
  EXPECT_NE(ai.goal_cell, -1);
  // The room drawn with 1s on the map has index 0, so the goal lies in the enemy's own room and
  // not in the player's.
  EXPECT_EQ(tovrane::stratum::room_index_of_cell(system.floor, ai.goal_cell), 0);
  EXPECT_EQ(ai.step_count, 1);
  EXPECT_TRUE(test_support::MatchesGoldenText(Dump(*enemy, result), "battle/logic/npc/enemy_patrol.txt"));
}

// The player stands next to the enemy, within the range of kAttack, so the enemy has an action it
// could take; fear is what makes it move instead.
TEST_F(EnemyTurn, AnAfraidEnemyFleesInsteadOfActing) {
  auto player = MakePlayer({3, 2});
  auto enemy = Seeded({2, 2}, 5);
  Grant(*enemy, kFearGrant);
  GiveSkills(*enemy, {kAttack});
  const std::int32_t result = Run(*enemy, player.get());
  EXPECT_EQ(result, -1);
  EXPECT_EQ(applied, 0) << "no action before the flight";
  ASSERT_EQ(MoveCount(), 1u);
  // The distance in x starts at 1. One step from x 2 reaches x 1, 2 or 3, and only x 1 gives a
  // distance above 1: 1 - 3 is -2.
  EXPECT_GT(std::abs(At(*enemy).x - 3), 1) << "further from the player";
  EXPECT_TRUE(test_support::MatchesGoldenText(Dump(*enemy, result), "battle/logic/npc/enemy_flight.txt"));
}

// Without leave to move, the afraid enemy attacks in phase 2 and in phase 1 alike, with result 1.
// With leave to move in phase 1 it neither acts nor moves and the result is 0. The flight itself,
// phase 2 with leave to move, is the test above.
TEST_F(EnemyTurn, AnAfraidEnemyThatDidNotMoveActsAtTheEndOnlyInTheSecondPhaseKind) {
  struct case_t {
    std::int32_t phase;
    bool may_move;
    std::int32_t result;
    int applied;
  };
  for (const case_t c : {case_t{2, false, 1, 1}, case_t{1, false, 1, 1}, case_t{1, true, 0, 0}}) {
    // The cases share one fixture, so units, orders and the hit count are cleared, or a hit from
    // one case would count in the next.
    system.units.clear();
    list.clear();
    applied = 0;
    auto player = MakePlayer({3, 2});
    auto enemy = Seeded({2, 2}, 5);
    Grant(*enemy, kFearGrant);
    GiveSkills(*enemy, {kAttack});
    EXPECT_EQ(Run(*enemy, player.get(), c.phase, true, c.may_move), c.result) << c.phase << c.may_move;
    EXPECT_EQ(applied, c.applied) << c.phase << c.may_move;
    EXPECT_EQ(MoveCount(), 0u);
  }
}

// The same cells, seed and skill as in the flight test but without the fear grant: the attack now
// comes first and uses up the step, so no move order follows.
TEST_F(EnemyTurn, AnEnemyThatIsNotAfraidActsFirst) {
  auto player = MakePlayer({3, 2});
  auto enemy = Seeded({2, 2}, 5);
  GiveSkills(*enemy, {kAttack});
  EXPECT_EQ(Run(*enemy, player.get()), logic::action_took_place);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(MoveCount(), 0u);
}

// The cases also show how facings map to steps: 2 takes 9,2 to 10,2 (right), 4 takes 2,2 to 2,3
// (down) and 1 takes 3,3 to 4,2 (up and right). The first starts in the passage, the other two in
// the room.
TEST_F(EnemyTurn, ABlindEnemyWalksStraightInPassagesAndFacingFirstInRooms) {
  struct case_t {
    Cell from;
    std::int32_t facing;
    Cell to;
  };
  for (const case_t c : {case_t{{9, 2}, 2, {10, 2}}, case_t{{2, 2}, 4, {2, 3}}, case_t{{3, 3}, 1, {4, 2}}}) {
    system.units.clear();
    list.clear();
    auto player = MakePlayer({12, 3});
    auto enemy = Seeded({c.from.x, c.from.y}, 7, c.facing);
    Grant(*enemy, kBlindGrant);
    EXPECT_EQ(Run(*enemy, player.get()), -1) << c.from.x << "," << c.from.y;
    EXPECT_EQ(At(*enemy), c.to) << c.from.x << "," << c.from.y;
    EXPECT_EQ(logic::get_ai(*enemy).sweep_sign, 0) << "a blind enemy never patrols";
  }
}

// The same units and seed as in the chase test, so the missing leave to move is what keeps the
// enemy at 1,1. It has been given no skills, and the order list stays empty.
TEST_F(EnemyTurn, AStepThatMayNotMoveFreelyNeverMoves) {
  auto player = MakePlayer({4, 3});
  auto enemy = Seeded({1, 1}, 1);
  EXPECT_EQ(Run(*enemy, player.get(), 2, true, false), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(At(*enemy), (Cell{1, 1}));
}

TEST_F(EnemyTurn, AReservedEnemyNeverMovesAndKeepsItsCell) {
  auto player = MakePlayer({4, 3});
  auto enemy = Seeded({1, 1}, 1, 4, 0x300);
  auto reserved = std::make_unique<tovrane::data::reserve_t<3>>();
  // The reservation is matched to the enemy by id, so the enemy has to exist before this is filled
  // in.
  reserved->reserve_id = enemy->id;
  reserved->extra_a = 3;
  reserved->extra_b = 3;
  tovrane::data::add_reservation(tovrane::data::global_object(), std::move(reserved));
  // Two steps, to show that the first one does not use the reservation up.
  for (int step = 0; step < 2; ++step) {
    EXPECT_EQ(Run(*enemy, player.get()), 0) << step;
    EXPECT_EQ(MoveCount(), 0u);
    EXPECT_EQ(At(*enemy), (Cell{1, 1})) << step;
  }
  // The reservations live in the global object, not in the fixture, so they must be cleared here
  // or later tests would find them. The checks above are EXPECTs, which do not leave the function,
  // so a failure still gets this far. The step that follows shows that the reservation alone held
  // the enemy.
  tovrane::data::global_object().reservations.clear();
  EXPECT_EQ(Run(*enemy, player.get()), -1) << "without its reservation it chases";
}

// The result -1 stands for a step taken by the chase, not for a move: here it comes back with no
// move order and the enemy still at 2,2. Tests that need a real move therefore also look at the
// order count or the cell.
TEST_F(EnemyTurn, AChaseThatFindsThePlayerInReachReportsAStepWithoutMoving) {
  UsePlainAttackRange();
  auto player = MakePlayer({3, 2});
  auto enemy = Seeded({2, 2}, 9);
  Grant(*enemy, movement_test::kReachGrant);
  EXPECT_EQ(Run(*enemy, player.get()), -1);
  EXPECT_EQ(MoveCount(), 0u);
  EXPECT_EQ(At(*enemy), (Cell{2, 2}));
}

TEST_F(EnemyTurn, AfterAnAlertAnEnemyRoutesToThePlayerWithoutPatrolling) {
  Alert();
  auto player = MakePlayer({11, 2});  // in the passage, out of sight
  auto enemy = Seeded({3, 2}, 11);
  Cell last = At(*enemy);
  // `last` is updated after each step, so x has to grow every time: from 3 it must be at least 6,
  // the room's exit column, after the third step. A sweep value of 0 shows that no patrol was
  // started on the way.
  for (int step = 0; step < 3; ++step) {
    list.clear();
    EXPECT_EQ(Run(*enemy, player.get()), -1) << step;
    EXPECT_EQ(logic::get_ai(*enemy).sweep_sign, 0);
    EXPECT_GT(At(*enemy).x, last.x) << "toward the player, step " << step;
    last = At(*enemy);
  }
}

TEST_F(EnemyTurn, TheBackStepAttackComesAtMostEveryThirdTurn) {
  auto player = MakePlayer({3, 2});
  auto enemy = Seeded({2, 2}, 13);
  logic::ai_t& ai = logic::get_ai(*enemy);
  system.en = 10;
  ai.back_step_turn = 8;  // 8 + 2 is not below 10: no new attempt
  // The attempt is set up by hand as already prepared, with the player as its choice. Its turn is
  // set to 3 as a marker: a new attempt overwrites it with the current turn, so a 3 found later
  // means none was made.
  ai.back_step.needs_prepare = false;
  ai.back_step.data = std::make_unique<logic::back_step_t::data_t>();
  ai.back_step.data->turn = 3;
  ai.back_step.data->choice = player;
  const std::int32_t result = Run(*enemy, player.get(), 1);
  EXPECT_EQ(result, logic::action_took_place);
  EXPECT_EQ(applied, 1);
  // The enemy was placed facing 4; the player at 3,2 is to its right, so the attack must have
  // turned it to 2.
  EXPECT_EQ(enemy->dir, 2) << "it faces the unit it steps back from";
  EXPECT_EQ(ai.back_step_turn, 10u);
  EXPECT_EQ(ai.back_step.data->turn, 3) << "no attempt this turn";
  // The attack above set back_step_turn to 10, and a new attempt needs 10 + 2 to be below the
  // current turn. 12 is not below 11 or 12, so the marker 3 stays; it is below 13, so the turn is
  // rewritten to 13.
  for (const std::int32_t turn : {11, 12, 13}) {
    system.en = turn;
    list.clear();
    Run(*enemy, player.get(), 1);
    EXPECT_EQ(ai.back_step.data->turn, turn == 13 ? 13 : 3) << turn;
  }
}

// The enemy at 5,2 faces right toward the player at 7,2, and the hidden unit stands on the one
// cell between them.
TEST_F(EnemyTurn, AHiddenBlockerIsRememberedAndHoldsTheEnemyUnlessItsMoveModeIsOne) {
  for (const std::int32_t move_mode : {0, 1}) {
    system.units.clear();
    list.clear();
    system.en = 4;
    auto player = MakePlayer({7, 2});
    auto hider = Enter<unit::valet_unit_t>(Record(unit_test::kAlly, 0x02, {6, 2}), 1, false, 0);  // on the exit, hidden
    logic::get_ai(*hider).hidden = true;
    auto enemy = Seeded({5, 2}, 19, 2);
    const std::int32_t result = Run(*enemy, player.get(), 2, true, true, move_mode);
    // A reference into the controller state, so the fields are read as the step left them. The
    // remembered turn 4 is the value of system.en set above.
    const logic::target_memory_t& memory = logic::get_ai(*enemy).memory_b;
    if (move_mode == 0) {
      EXPECT_EQ(result, 0) << "it holds its place for the remembered attack";
      EXPECT_EQ(MoveCount(), 0u);
      EXPECT_EQ(memory.cell, Index({6, 2}));
      EXPECT_EQ(memory.facing, 2);
      EXPECT_EQ(memory.turn, 4);
    } else {
      EXPECT_NE(result, 0) << "move mode 1 goes on to the patrol";
    }
  }
}

// With the goal on the exit at 6,2 the whole exit memory is emptied. With the goal at 3,3, inside
// the room, the room's own exit 6,2 is kept and 12,1, which is not one of its exits, is dropped.
TEST_F(EnemyTurn, TheRoomStepLimitForgetsTheExitsByTheGoal) {
  auto player = MakePlayer({8, 5});
  struct case_t {
    std::int32_t goal;
    bool memory_emptied;
  };
  for (const case_t c : {case_t{Index({6, 2}), true}, case_t{Index({3, 3}), false}}) {
    list.clear();
    auto enemy = Seeded({2, 2}, 17);
    logic::ai_t& ai = logic::get_ai(*enemy);
    ai.trail = {Index({2, 2}), Index({2, 3})};  // no room entered: no sweep starts
    // High enough for this one step to reach the limit, after which the count reads 0.
    ai.step_count = 99;
    ai.goal_cell = c.goal;
    ai.exit_memory = {Index({6, 2}), Index({12, 1})};
    Run(*enemy, player.get());
    EXPECT_EQ(ai.step_count, 0);
    if (c.memory_emptied) {
      EXPECT_TRUE(ai.exit_memory.empty());
    } else {
      EXPECT_EQ(ai.exit_memory, (std::deque<std::int32_t>{Index({6, 2})})) << "other rooms' exits go";
    }
    // The player is made once, before the loop, and must stay, so the enemy alone is taken out;
    // this frees 2,2 for the next case.
    system.units.erase(enemy->id);
  }
}

// Replays: the player waits in the other room while the enemy sweeps its own.
class EnemyReplay : public EnemyTurn {
 protected:
  // A new battle's units from one seed: the same ids, generators and shared step generators.
  std::shared_ptr<unit::enemy_unit_t> Build() {
    // Besides the enemy's own generators, a turn can depend on the shared counter, the step
    // generators and the turn number, so these are put back as well. Leaving one out could make
    // two battles from the same seed drift apart.
    system.units.clear();
    system.shared_counter = 0;
    logic::reset_step_generators();
    system.en = 1;
    player = MakePlayer({8, 5});
    return Seeded({2, 2}, 21);
  }
  // `count` enemy turns, each dumped.
  std::string Turns(unit::enemy_unit_t& enemy, int count) {
    std::string out;
    for (int turn = 0; turn < count; ++turn) {
      list.clear();
      const std::int32_t result = Run(enemy, player.get());
      out += "turn " + std::to_string(system.en) + "\n" + Dump(enemy, result);
      // Raised after the dump, so each block carries the number of the turn it shows. Five turns
      // from a fresh Build print 1 to 5 and leave system.en at 6.
      ++system.en;
    }
    return out;
  }

  // Kept as a member so that Turns can pass the same player to each step after Build has returned.
  std::shared_ptr<unit::player_unit_t> player;
};

TEST_F(EnemyReplay, TwoBattlesFromOneSeedTakeTheSameTenTurns) {
  auto first = Build();
  const std::string one = Turns(*first, 10);
  auto second = Build();
  const std::string two = Turns(*second, 10);
  EXPECT_EQ(one, two);
  // Two enemies that stood still would also give equal dumps, so at least one move is asked for.
  // None of the state labels in the dump contains this word.
  EXPECT_NE(one.find("move"), std::string::npos);
}

// The two restores are compared with each other, not with the way the first battle would have gone
// on.
TEST_F(EnemyReplay, TwoRestoresOfOneBackupTakeTheSameNextFiveTurns) {
  controller_test::HeldClock clock;
  auto enemy = Build();
  Turns(*enemy, 5);
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  logic::write_ai(logic::get_ai(*enemy), root);
  const std::vector<std::uint8_t> saved = tovrane::value_writer_take(root);
  // Cell, facing and turn number are held outside the controller state written above, so they are
  // saved by hand and put back before each restore. The qualified name picks the field, since
  // `area` can also be called as a function on the unit.
  const tovrane::h_rect_t<int> area = enemy->has_area_t::area;
  const std::int32_t facing = enemy->dir;
  const std::int32_t turn = system.en;
  // Read once before the loop, so both restores see the same time.
  const double reading = GetHighResolutionTime() + 3.0;
  std::vector<std::string> runs;
  for (int restore = 0; restore < 2; ++restore) {
    // The clock, the reseed count, the global generator and the step generators are set before the
    // backup is read, so whatever the restore takes from them is the same both times. The global
    // state must not be all zeros, from which an xorshift generator cannot leave.
    clock.ReadAt(reading);
    tovrane::battle::unit::test::reset_reseed_calls();
    global_xorshift128() = {1, 2, 3, 4};
    logic::reset_step_generators();
    enemy->has_area_t::area = area;
    enemy->dir = facing;
    system.en = turn;
    const tovrane::value_node tree = data_test::Parse(saved);
    enemy->ai = logic::make_unit_log(nullptr, &tree).ai;
    // Stops the test if no controller state came back, as the turns below would then say nothing
    // about the restore.
    ASSERT_TRUE(enemy->ai);
    runs.push_back(Turns(*enemy, 5));
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace enemy_turn_test
