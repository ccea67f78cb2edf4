// Decoding the turn input: wait and attack keys, the held pointer, clicked cells, held mouse
// buttons, the turn-to-target command, click records, and the facing aids.
#include <gtest/gtest.h>

#include <limits>

#include "battle/stratum/grid.h"
#include "battle/turn/turn_fixture.h"
#include "battle/unit/enemy_unit.h"

namespace battle_test {
namespace {

using tovrane::battle::main_t;
using tovrane::horizontal_t;

using TurnInput = TurnTest;

// The tests set the scripted keys, the pointer state and the clock by hand, ask the battle main
// object for a command or direction, and compare the answer with one built here. Kind 0 is no
// command, 1 a walk with its direction in the value, 2 an attack and 3 a wait; a value of -1
// stands for no direction. Keys and latches stay set until a test or the code under test clears
// them, so the steps inside a test depend on their order.
main_t::turn_command_t Command(std::int32_t kind, std::int32_t value = -1, bool from_pointer = false) {
  return {kind, value, from_pointer};
}
// Compares field by field without stopping the test. A failure is reported at these lines and not
// at the caller's, so look at the values to find the step.
void ExpectCommand(const main_t::turn_command_t& got, const main_t::turn_command_t& want) {
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.value, want.value);
  EXPECT_EQ(got.from_pointer, want.from_pointer);
}

TEST_F(TurnInput, WaitAndAttackKeys) {
  ExpectCommand(main->read_move_input(input), Command(0));
  keys.Hold(key_role::wait);
  ExpectCommand(main->read_move_input(input), Command(3));
  // The wait is still held from the step before, so kind 2 also shows that the attack goes before
  // the wait.
  keys.Press(key_role::first, 2);  // the pad's first command counts as the wait-attack
  ExpectCommand(main->read_move_input(input), Command(2));
  keys.mode = 1;  // the pad is not read outside mode 0
  ExpectCommand(main->read_move_input(input), Command(3));
  // Release clears the key states only; the pad mode has to be put back separately.
  keys.Release();
  keys.mode = 0;

  // With no key down, the latch is the only source of a wait. At 0.29 s it still gives one and is
  // emptied by that; at 0.31 s it gives nothing, so its lifetime ends between the two.
  main->wait_latch = {1, false, Now()};
  Advance(0.29);
  ExpectCommand(main->read_move_input(input), Command(3));
  EXPECT_EQ(main->wait_latch.code, 0);
  main->wait_latch = {1, false, Now()};
  Advance(0.31);
  ExpectCommand(main->read_move_input(input), Command(0));

  keys.Press(key_role::direct_attack);
  ExpectCommand(main->read_move_input(input), Command(0));  // unbound
  keys.bindings.insert({key_role::direct_attack, 1});
  ExpectCommand(main->read_move_input(input), Command(2));
  keys.captured = true;
  ExpectCommand(main->read_move_input(input), Command(0));
  keys.captured = false;
  // The bound attack key is still pressed and the keyboard is free again, so the empty answer
  // comes from turn_ready alone.
  main->turn_ready = false;
  ExpectCommand(main->read_move_input(input), Command(0));
}

TEST_F(TurnInput, TheHeldPointerWalksAfterItsDeadlineAndAttacksATargetItCannotWalkTo) {
  // The first read only arms the deadline. After 0.06 s there is still no walk, after 0.08 s in
  // all there is one, and a read 0.001 s later walks again without a new wait.
  main->pointer_record = {3, 1, 0.0f, 0.0};
  ExpectCommand(main->read_move_input(input), Command(0));  // arms the first deadline
  Advance(0.06);
  ExpectCommand(main->read_move_input(input), Command(0));
  Advance(0.02);
  ExpectCommand(main->read_move_input(input), Command(1, 3));
  Advance(0.001);
  ExpectCommand(main->read_move_input(input), Command(1, 3));  // repeats while held

  // Blocked, with a stopped unit next to the player in that direction.
  auto enemy = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {4, 5}), 1);
  enemy->second_form = true;
  // Direction 3 leads from the player's cell {3, 4} to {4, 5}, where the enemy stands; -1 makes
  // the step impossible, so the pointer has to attack or give up.
  logic.steps[3] = -1;
  Advance(0.001);
  ExpectCommand(main->read_move_input(input), Command(2, 3, true));
  // The list gathers every cleared press since the test began, so the walks before cleared none
  // and the pointer attack cleared these two once.
  EXPECT_EQ(keys.cleared, (std::vector<key_role>{key_role::first, key_role::wait_attack}));
  // The result is kept in a local so that the counter is still alive during the next read.
  const auto counter = enemy->shared_counter();  // a live counter: no longer a pointer target
  Advance(0.001);
  ExpectCommand(main->read_move_input(input), Command(0));
  // With neither a walk nor an attack possible, the pointer's record is kept as a pending click.
  ASSERT_TRUE(main->pending_click);
  EXPECT_EQ(main->pending_click->direction, 3);

  main->pointer_record = {};  // no pointer: the deadlines start again
  main->read_move_input(input);
  EXPECT_EQ(tovrane::battle::held_pointer().first_deadline, 0.0);
}

TEST_F(TurnInput, DiagonalOnlyIgnoresEvenDirectionsExceptTheFloorPick) {
  main->diagonal_only = true;
  main->pointer_record = {2, 1, 0.0f, 0.0};
  main->read_move_input(input);
  // Goes past the deadline armed above, so the missing walk is due to the even direction and not
  // to the wait.
  Advance(0.1);
  ExpectCommand(main->read_move_input(input), Command(0));
  EXPECT_FALSE(main->pending_click);
  main->pointer_record = {5, 1, 0.0f, 0.0};
  // The clock has not moved since the refused direction 2, so changing to direction 5 does not
  // start the wait again.
  ExpectCommand(main->read_move_input(input), Command(1, 5));

  struct case_t {
    const char* what;
    std::int32_t direction;
    bool floor_pick;
    std::int32_t want;
  };
  // A click record of kind 1 counts only after the pointer has settled; a full second is well
  // beyond that.
  Advance(1.0);
  main->turn_in_place_held = true;
  for (const case_t c : {case_t{"click, even", 4, false, -1}, case_t{"click, odd", 7, false, 7},
                         case_t{"floor pick, even", 4, true, 4}}) {
    // Each round fills one of the two sources and empties the other, so the answer can come from
    // that one only. Direction 4 is dropped as a click but kept as a floor pick.
    input.click = c.floor_pick ? tovrane::camp::click_record_t{} : tovrane::camp::click_record_t{c.direction, 1};
    system.floor_pick = c.floor_pick ? tovrane::camp::click_record_t{c.direction, 1} : tovrane::camp::click_record_t{};
    EXPECT_EQ(main->read_turn_direction(input).direction, c.want) << c.what;
  }
  // Both click sources are emptied so that the loop below tests the moved pointer alone.
  input.click = {};
  system.floor_pick = {};
  main->turn_in_place_held = false;

  for (const std::int32_t direction : {6, 1}) {
    main->pointer.direction = static_cast<float>(direction);
    // The position changes in each round along with the moved flag, so each direction arrives with
    // a fresh movement.
    main->pointer.x += 5.0f;
    main->pointer.cursor_moved = true;
    const auto turned = main->read_turn_direction(input);
    EXPECT_EQ(turned.direction, direction == 1 ? 1 : -1);
    EXPECT_EQ(turned.from_pointer, direction == 1);
  }
}

TEST_F(TurnInput, ClickRecordsWaitForThePointerToSettle) {
  // Kind 1 is refused 0.09 s after the last move and taken at 0.11 s. Kind 0 stays refused even
  // then, and direction -1 is refused even with kind 2.
  main->last_move_time = Now();
  Advance(0.09);
  EXPECT_EQ(main->click_direction({3, 1}, false), -1);
  EXPECT_EQ(main->click_direction({3, 2}, false), 3);  // kind 2 counts at once
  Advance(0.02);
  EXPECT_EQ(main->click_direction({3, 1}, false), 3);
  EXPECT_EQ(main->click_direction({3, 0}, false), -1);
  EXPECT_EQ(main->click_direction({-1, 2}, false), -1);
}

class TurnToTarget : public TurnTest {
 protected:
  // A unit `distance` cells from the cell in front of the player in the direction.
  void Place(std::int32_t direction, int distance, std::int32_t relation = 8) {
    // Distances count from the cell in front, not from the player: with the player on {3, 4},
    // direction 2 and distance 1 give front {4, 4} and the unit on {5, 4}; distance 0 is the front
    // cell itself.
    const horizontal_t<int> front = tovrane::battle::cell_next_to(player->area(), direction);
    const auto offset = tovrane::stratum::dir_offset(direction);
    auto unit = Enter<tovrane::battle::unit::enemy_unit_t>(
        Record(unit_test::kEnemy, 0x100, {front.x + offset.dx * distance, front.y + offset.dy * distance}), 1);
    // The scripted logic finds a target by relation and direction, so the unit has to be
    // registered here as well as placed on the floor.
    logic.related[{relation, direction}] = unit;
  }
  std::int32_t Turn() {
    // Sets the press again for each call; without it no turn is made, as the last of these tests
    // checks.
    main->turn_key = {true, true};
    return main->read_turn_direction(input).direction;
  }
};

TEST_F(TurnToTarget, WithUnitsAllAroundTheNearestToItsFrontCellWins) {
  player->dir = 0;
  // All eight directions have a target. Going clockwise from facing 0 would pick 1 first, so the
  // answer 0 shows that distance decides here.
  for (std::int32_t direction = 1; direction < 8; ++direction) Place(direction, 2);
  Place(0, 0);
  EXPECT_EQ(Turn(), 0);
}

TEST_F(TurnToTarget, WithSomeUnitsTheFirstClockwiseWins) {
  player->dir = 6;
  Place(2, 0);
  Place(4, 3);
  EXPECT_EQ(Turn(), 2);  // 7, 0 and 1 are empty
  // Direction 7 comes before 2 clockwise from 6, yet it loses because relation 8 still finds a
  // unit.
  Place(7, 1, 1);        // a weaker relation is asked only when the stronger finds nobody
  EXPECT_EQ(Turn(), 2);
  logic.related.clear();
  Place(7, 1, 1);
  EXPECT_EQ(Turn(), 7);
}

TEST_F(TurnToTarget, NothingUnderTheBlockingConditionOrWithoutAPress) {
  Place(2, 0);
  // Asked before the first Turn() call, while no press is set, although a target stands right in
  // front in direction 2.
  EXPECT_EQ(main->read_turn_direction(input).direction, -1);
  AddCondition(PlayerStatus().conditions, 0x24000006);
  // Makes the player work out its state again with the condition just added.
  player->drop_caches();
  EXPECT_EQ(Turn(), -1);
}

TEST_F(TurnInput, AClickedCellTurnsThePlayerAndWaitsWithinItsLifetime) {
  player->dir = 0;
  main->aiming = true;
  // The cell {5, 4} lies on the player's row, two to the right of {3, 4}, which is direction 2.
  // The click turns the player there and also counts as a wait.
  main->pointer.cell = {5, 4};
  const std::int32_t cell = tovrane::stratum::grid_index({5, 4});
  main->click_latch = {Now(), cell};
  Advance(0.29);
  ExpectCommand(main->read_move_input(input), Command(3));
  EXPECT_EQ(player->dir, 2);
  EXPECT_EQ(presentation.turns, (std::vector<std::array<std::int32_t, 2>>{{player->id, 2}}));
  EXPECT_EQ(main->click_latch.cell, -1);

  main->pointer.cell = {3, 1};
  main->click_latch = {Now(), tovrane::stratum::grid_index({3, 1})};
  // At 0.31 s the latch is too old: the player keeps facing 2 instead of turning up to {3, 1}, but
  // the latch is emptied all the same.
  Advance(0.31);
  ExpectCommand(main->read_move_input(input), Command(0));
  EXPECT_EQ(player->dir, 2);
  EXPECT_EQ(main->click_latch.cell, -1);

  main->input_mode = 2;  // not after an attack
  // This latch is new, so its age cannot be the reason for the empty answer; the input mode is.
  main->click_latch = {Now(), tovrane::stratum::grid_index({3, 1})};
  keys.held_buttons = {tovrane::battle::mouse_left};
  ExpectCommand(main->read_move_input(input), Command(0));
}

TEST_F(TurnInput, HeldMouseButtons) {
  struct case_t {
    std::int32_t mode;
    bool right;
    bool clicked;
    main_t::turn_command_t want;
  };
  main->pointer.direction = 4.0f;
  // The left button is held in each case. With the right one too, a click starts a wait and mode 3
  // carries it on. The walking case stands last because the checks after the loop need the
  // deadline it leaves behind.
  for (const case_t c : {case_t{0, true, true, Command(3)}, case_t{3, true, false, Command(3)},
                         case_t{2, true, false, Command(0)}, case_t{0, true, false, Command(0)},
                         case_t{4, false, false, Command(0)}, case_t{1, false, false, Command(1, 4)}}) {
    // Drops the deadlines of the case before, which could otherwise hold back this one.
    tovrane::battle::test::ResetHeldPointer();
    main->input_mode = c.mode;
    main->pointer.clicked = c.clicked;
    keys.held_buttons = {tovrane::battle::mouse_left};
    keys.pressed_buttons = {tovrane::battle::mouse_left};
    if (c.right) keys.held_buttons.insert(tovrane::battle::mouse_right);
    ExpectCommand(main->read_move_input(input), c.want);
  }
  // The walk deadline holds the next step back; a released button ends the repeat.
  ExpectCommand(main->read_move_input(input), Command(0));
  // Only the held state is cleared and the pressed one stays, so it is the held button that keeps
  // the mode and the deadline alive.
  keys.held_buttons.clear();
  main->read_move_input(input);
  EXPECT_EQ(main->input_mode, 0);
  EXPECT_EQ(tovrane::battle::pointer_walk_deadline(), 0.0);
}

TEST_F(TurnInput, TheFrontMarkerShowsAMomentAfterIdleAndFollowsATurn) {
  auto enemy = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {3, 3}), 1);
  player->dir = 0;
  // Facings 0 and 2 both find a target, so the marker can follow a turn from one to the other;
  // facing 4 has none.
  logic.related[{8, 0}] = enemy;
  logic.related[{8, 2}] = enemy;
  logic.range_cells = {{3, 3}, {3, 2}};
  auto& marker = main->front_marker;
  marker.facing = 0;  // built for this facing before the last action
  // The first idle update arms the deadline. The marker is missing at 0.09 s and there at 0.11 s,
  // after which the deadline is set to the largest value.
  main->update_front_marker(marker, false);
  EXPECT_GT(marker.deadline, 0.0);
  Advance(0.09);
  main->update_front_marker(marker, false);
  EXPECT_FALSE(marker.marker);
  Advance(0.02);
  main->update_front_marker(marker, false);
  EXPECT_TRUE(marker.marker);
  EXPECT_EQ(marker.deadline, std::numeric_limits<double>::max());
  EXPECT_EQ(logic.range_facings, (std::vector<std::int32_t>{0}));

  main->turn_player(2, true);
  main->update_front_marker(marker, false);
  // The range is asked for once per facing, and after the turn the marker is built again without
  // another wait.
  EXPECT_EQ(logic.range_facings, (std::vector<std::int32_t>{0, 2}));
  EXPECT_TRUE(marker.marker);

  logic.related.clear();
  main->turn_player(4, true);
  main->update_front_marker(marker, false);
  EXPECT_FALSE(marker.marker);

  // Passing true sets the deadline back to 0, so the idle wait has to start over.
  main->update_front_marker(marker, true);
  EXPECT_EQ(marker.deadline, 0.0);
}

TEST_F(TurnInput, TurningToTheSameFacingChangesOnlyTheTimes) {
  player->dir = 3;
  main->front_marker.facing = 3;
  // A path that is not empty and a pointer x of 7 make two more effects visible: the path is
  // emptied and the pointer position is taken over, though no turn is shown.
  main->pointer_path = {1.0f, 2.0f};
  main->pointer.x = 7.0f;
  Advance(1.0);
  main->turn_player(3, true);
  EXPECT_EQ(main->last_move_time, Now());
  EXPECT_TRUE(main->pointer_path.empty());
  EXPECT_EQ(main->last_pointer_pos[0], 7.0f);
  EXPECT_EQ(main->front_marker.facing, 3);
  EXPECT_TRUE(presentation.turns.empty());
}

TEST_F(TurnInput, ThePointerAimAsksForTheCursorShapeAndTurnsThePlayer) {
  main->aiming = true;
  // Aiming at the player's own cell gives no direction, yet the aim handles are still made.
  main->aim_rect = player->area();
  main->update_pointer_overlay();
  ASSERT_EQ(main->aim_handles.size(), 2u);
  EXPECT_TRUE(main->pointer_gives_no_direction);

  // The rectangle starts at {6, 4}, on the player's row to the right, so the player turns to
  // direction 2.
  main->aim_rect = {6, 4, 7, 5};
  main->pointer.x = 3.0f;
  main->update_pointer_overlay();
  EXPECT_FALSE(main->pointer_gives_no_direction);
  EXPECT_EQ(player->dir, 2);
  main->turn_ready = false;
  main->update_pointer_overlay();
  EXPECT_TRUE(main->aim_handles.empty());
}

TEST_F(TurnInput, TheFacingOverlayLivesWhileTurnInPlaceIsHeld) {
  main->turn_in_place_held = true;
  main->update_facing_overlay();
  ASSERT_TRUE(main->facing_overlay);
  EXPECT_EQ(presentation.shown.size(), 2u);
  main->update_facing_overlay();
  EXPECT_EQ(presentation.shown.size(), 2u);
  main->turn_player(5, false);
  // The turn itself shows two more pieces, without a call to the update; the repeated update
  // before it showed none.
  EXPECT_EQ(presentation.shown.size(), 4u);
  main->turn_in_place_held = false;
  main->update_facing_overlay();
  EXPECT_FALSE(main->facing_overlay);
}

}  // namespace
}  // namespace battle_test
