// A new facing from the input: click records, the turn-to-target command and the pointer; and
// turning the player.
#include <array>
#include <limits>
#include <memory>

#include "battle/stratum/grid.h"
#include "battle/system/best_scored.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/turn/held_pointer.h"
#include "battle/unit/unit.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle {

namespace {

// Picks a new facing, 0 to 7 with -1 for none, and applies it to the player. read_turn_direction
// tries its sources in a fixed order and the first hit wins: a click while turning in place, the
// pending click, the floor pick, the turn-to-target key, and last the pointer. turn_player then
// writes the direction and stamps last_move_time, which click_direction reads to hold back clicks
// that follow too soon.
constexpr double kPointerSettleTime = 0.1;
constexpr std::int32_t kNoTurnToTarget = 0x24000006;  // condition: the command does nothing
// The relations the turn-to-target command looks for, in order.
constexpr std::array<std::int32_t, 3> kTargetRelations = {8, 7, 1};

// Left squared because only the order of distances matters: offsets of 3 and 4 give 25.
float SquaredDistance(const stratum::grid_fpoint a, const stratum::grid_fpoint b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

std::int32_t main_t::click_direction(const camp::click_record_t& record, const bool accept_any) {
  if (record.kind == 0 || record.direction < 0 || record.direction >= 8) return -1;
  // Kind 2 counts at once; other kinds wait until more than 0.1 has passed since the last move or
  // turn.
  if (record.kind != 2 && !(GetHighResolutionTime() - last_move_time > kPointerSettleTime)) return -1;
  // Odd directions are the diagonals: with the flag held, 3 passes and 2 is refused unless the
  // caller accepts any.
  if (!accept_any && diagonal_only && record.direction % 2 == 0) return -1;
  forget_pointer();
  return record.direction;
}

std::int32_t main_t::direction_toward_target(unit::unit_t& player) {
  if (!system->logic) return -1;
  // A match for an earlier relation ends the search, so a unit of relation 7 is chosen only when
  // no direction holds one of relation 8.
  for (const std::int32_t relation : kTargetRelations) {
    std::array<std::shared_ptr<unit::unit_t>, 8> found{};
    std::int32_t first = -1;
    int count = 0;
    // Turn 8 comes full circle to the current facing, so the unit already faced is the last
    // choice. Facing 2 with matches at 2 and 5, the command picks 5, and the next press picks 2.
    for (int turn = 1; turn <= 8; ++turn) {
      const std::int32_t direction = stratum::rotate_direction8(player.dir, turn);
      if (direction == -1) break;
      found[turn - 1] = system->logic->find_unit_in_relation(player, direction, relation, false);
      if (!found[turn - 1]) continue;
      ++count;
      if (first == -1) first = direction;
    }
    // Only a count of 8 proves that each slot of found is filled, which the scorer relies on when
    // it dereferences them.
    if (count == 8) {
      // Units all around: the one nearest to the cell one step from the player in its direction.
      std::array<int, 8> turns{};
      for (int turn = 1; turn <= 8; ++turn) turns[static_cast<std::size_t>(turn - 1)] = turn;
      const auto nearest = best_scored(turns.begin(), turns.end(), [&player, &found](const int turn) {
        const std::int32_t direction = stratum::rotate_direction8(player.dir, turn);
        const stratum::grid_fpoint front = stratum::grid_point_to_float(cell_next_to(player.area(), direction));
        return SquaredDistance(stratum::grid_rect_center(found[static_cast<std::size_t>(turn - 1)]->area()), front);
      });
      if (nearest != turns.end()) first = stratum::rotate_direction8(player.dir, *nearest);
    }
    if (first != -1) return first;
  }
  return -1;
}

main_t::turn_direction_t main_t::read_turn_direction(camp::completion_t& input) {
  // Compared before the old position is overwritten. Both happen ahead of the early return, so
  // movement made while turning is closed does not count as fresh later.
  const bool pointer_moved = pointer.x != pointer.previous_x || pointer.y != pointer.previous_y;
  pointer.previous_x = pointer.x;
  pointer.previous_y = pointer.y;
  // Taken and cleared even when turning is closed, so a press lasts for this one call.
  const key_pair_t key = turn_key;
  turn_key = {};
  if (!turn_ready || !input_open) return {};

  if (input.available) {
    if (turn_in_place_held) {
      const std::int32_t direction = click_direction(input.click, false);
      if (direction != -1) {
        pending_click.reset();
        return {direction, false};
      }
    }
    if (pending_click) {
      const camp::click_record_t click = pending_click->click();
      // The pending click is spent whether or not it yields a direction; its record is copied out
      // first.
      pending_click.reset();
      const std::int32_t direction = click_direction(click, false);
      if (direction != -1) return {direction, false};
    }
    const std::int32_t direction = click_direction(system->floor_pick, true);
    if (direction != -1) return {direction, false};
  }

  const std::shared_ptr<unit::unit_t> player = system->player();
  if (key.pressed && player && !player->has_condition(kNoTurnToTarget)) {
    const std::int32_t direction = direction_toward_target(*player);
    if (direction != -1) {
      forget_pointer();
      return {direction, false};
    }
  }

  const std::int32_t direction = pointer_direction(pointer);
  // The pointer turns the player only when it really moved, and under the diagonal flag only to
  // odd directions. This is the one result whose second value is true.
  if (direction != -1 && pointer_moved && pointer.cursor_moved && pointer_gives_no_direction &&
      (!diagonal_only || direction % 2 == 1)) {
    return {direction, true};
  }
  return {};
}

void main_t::turn_player(const std::int32_t direction, const bool reset) {
  // Stamped even when the facing stays the same, so the wait for the next click starts over either
  // way.
  last_move_time = GetHighResolutionTime();
  pointer_path = {};
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (player && player->dir != direction) {
    player->dir = direction;
    refresh_facing_overlay();
    if (system->presentation) system->presentation->turn_actor(player->id, direction);
    if (reset) front_marker.facing = none_facing;
  }
  last_pointer_pos = {pointer.x, pointer.y};
}

}  // namespace tovrane::battle
