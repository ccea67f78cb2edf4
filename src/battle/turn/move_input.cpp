// Decoding the turn command of a frame from the keys, the pad and the mouse: the wait and attack
// keys, the held pointer on the floor (the direction keys and the stick), a clicked floor cell
// and the held mouse buttons.
#include <cmath>
#include <memory>
#include <optional>

#include "battle/stratum/grid.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/turn/held_pointer.h"
#include "battle/turn/turn_keys.h"
#include "battle/unit/unit.h"
#include "core/input/held_keys.h"
#include "core/input/input_cursor.h"
#include "core/services/cursor_registry.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle {

namespace {

// Added to every hold deadline on top of the frame part. With a frame time of 0.02, a slow hold
// waits 5 * 0.02 + 0.05 = 0.15 and a normal one 0.07.
constexpr double kHoldOffset = 0.05;
constexpr std::int32_t kAnyUnitIsTarget = 0x85;  // passive: the pointer may attack any unit

held_pointer_t held_pointer_record;
double pointer_walk_deadline_value = 0.0;

// The repeat factor of the held pointer: slower while the held key is down at normal speed.
double HoldFactor(const bool condition) { return condition ? 5.0 : 1.0; }

}  // namespace

held_pointer_t& held_pointer() { return held_pointer_record; }
double& pointer_walk_deadline() { return pointer_walk_deadline_value; }

namespace test {
void ResetHeldPointer() {
  held_pointer_record = {};
  pointer_walk_deadline_value = 0.0;
}
}  // namespace test

std::int32_t pointer_direction(const main_t::pointer_t& pointer) {
  const float direction = pointer.direction;
  // Negative values are refused before the cast, which would turn -0.5 into direction 0; NaN needs
  // its own test because both comparisons are false for it. 7.9 gives 7.
  if (std::isnan(direction) || direction < 0.0f || direction >= 8.0f) return -1;
  return static_cast<std::int32_t>(direction);
}

horizontal_t<int> cell_next_to(const h_rect_t<int>& area, const std::int32_t direction) {
  // Right and bottom lie just outside the rectangle, so they need no + 1. For left 2, right 4, a
  // step right gives x = 4 and a step left x = 1. With no offset on an axis the left or top edge
  // is used, so a unit wider than one cell is probed from that edge only.
  const stratum::grid_offset offset = stratum::dir_offset(direction);
  return {offset.dx < 0 ? area.left - 1 : offset.dx > 0 ? area.right : area.left,
          offset.dy < 0 ? area.top - 1 : offset.dy > 0 ? area.bottom : area.top};
}

main_t::pointer_hold_t main_t::build_pointer_hold(const double now, const double frame_time, const bool valid) {
  held_pointer_t& held = held_pointer();
  // No held direction counts as a release: both deadlines go back to 0, which means unset, and the
  // next hold starts afresh.
  if (pointer_record.kind == 0 || pointer_record.direction == -1) {
    held.first_deadline = held.repeat_deadline = 0.0;
    held.valid = false;
    return {false, pointer_record};
  }
  // A frame that may not act keeps the deadlines, so a direction held through a busy turn does not
  // have to wait out its first delay again.
  if (!valid) {
    held.valid = false;
    return {false, pointer_record};
  }
  if (held.first_deadline == 0.0) {
    const bool slow = !fast_forward_switch() && input_info::hold_key_down();
    held.first_deadline = now + kHoldOffset + HoldFactor(slow) * frame_time;
  }
  held.record = pointer_record;
  held.valid = true;
  return {true, pointer_record};
}

void main_t::rearm_pointer_hold(const double now, const double frame_time) {
  held_pointer_t& held = held_pointer();
  // A deadline already set is left alone; build_pointer_hold clears it on release.
  if (held.repeat_deadline != 0.0) return;
  held.repeat_deadline = now;
  if (input_info::hold_key_down()) {
    held.repeat_deadline += HoldFactor(!fast_forward_switch() && turn_ready) * frame_time + kHoldOffset;
  }
}

void main_t::arm_pointer_walk(const double now, const double frame_time) {
  double& deadline = pointer_walk_deadline();
  // Set only from 0, which read_move_input restores whenever the left button is up.
  if (deadline == 0.0) deadline = now + kHoldOffset + HoldFactor(!fast_forward_switch() && turn_ready) * frame_time;
}

bool main_t::step_allowed(const std::int32_t direction) const {
  // The range test keeps out -1, the value for no direction. With diagonal_only set, only 1, 3, 5
  // and 7 pass.
  return direction >= 0 && direction < 8 && (!diagonal_only || direction % 2 == 1);
}

void main_t::forget_pointer() {
  core::refresh_cursor();
  pointer_cell = {stratum::grid_none, stratum::grid_none};
}

std::shared_ptr<unit::unit_t> main_t::pointer_target_next_to(unit::unit_t& player, const std::int32_t direction) {
  // Without an offset, cell_next_to would give a cell of the player's own area.
  if (stratum::dir_offset(direction) == stratum::grid_offset{0, 0}) return nullptr;
  const horizontal_t<int> cell = cell_next_to(player.area(), direction);
  const bool any_unit = player.has_passive(kAnyUnitIsTarget);
  for (const auto& [id, unit] : system->units) {
    if (!unit || unit.get() == &player) continue;
    const h_rect_t<int> area = unit->area();
    if (cell.x < area.left || cell.x >= area.right || cell.y < area.top || cell.y >= area.bottom) continue;
    // Without the passive, a unit must be in its second form or have its AI stopped, and its
    // counter must have expired. One that fails does not end the search, so another unit over the
    // same cell can still be found.
    if (any_unit || ((unit->second_form || unit->ai_stopped()) && unit->counter.expired())) return unit;
  }
  return nullptr;
}

void main_t::read_direction_input(const inputter::state_t& state, camp::completion_t& input) {
  // Cleared first, so a captured keyboard or a missing cursor leaves no direction from an earlier
  // frame behind.
  pointer_record = {};
  const bool captured = keys && keys->keyboard_captured();
  if (state.cursor != nullptr && !captured) {
    const input_info::direction_t& held = state.cursor->combined;
    if (held.event != 0 && held.direction >= 0 && held.direction < 8) {
      pointer_record = {held.direction, held.event, held.angle, held.next_repeat};
    }
  }
  input.click = pointer_record.click();
}

// Tries the sources in turn: wait and attack keys, held pointer, clicked cell, held left button.
// The first to give a command returns it, so moving a block changes which input wins.
main_t::turn_command_t main_t::read_move_input(camp::completion_t& input) {
  turn_command_t result;
  const double now = GetHighResolutionTime();
  const bool left_held = keys && keys->mouse_held(mouse_left);
  if (!left_held) pointer_walk_deadline() = 0.0;

  const bool can_act = may_act(input);
  // Built before the can_act return, so that letting go of the direction during a busy turn still
  // resets the deadlines.
  const pointer_hold_t hold = build_pointer_hold(now, input.frame_time, can_act && !turn_in_place_held);
  if (!can_act) return result;
  const std::shared_ptr<unit::unit_t> player = system->player();
  logic_services_t* const logic = system->logic;

  // The wait and attack keys.
  if (keys) {
    const main_t::latched_input_t latch = wait_latch;
    // Emptied even when the press is too old to count. This point is reached only when the player
    // may act, so until then the press waits in the latch.
    wait_latch = {};
    const bool captured = keys->keyboard_captured();
    const bool pad_on = !captured && keys->pad_mode() == 0;
    int devices[2] = {};
    int device_count = 0;
    if (!captured) devices[device_count++] = device_keyboard;
    if (pad_on) devices[device_count++] = device_pad;
    const int wait_device = pad_on ? device_any : device_keyboard;
    const bool wait_counts = (latch.code != 0 && now - latch.time <= latch_lifetime) ||
                             (!captured && keys->state(key_role::wait, wait_device).held);
    if (wait_counts) {
      bool attack = false;
      for (int i = 0; i < device_count; ++i) {
        if (keys->bound(key_role::direct_attack, devices[i])) continue;
        // Both states are read into locals before they are combined; a short-circuit would skip
        // the second read and leave that key unacknowledged.
        const bool first = keys->state(key_role::first, devices[i]).pressed;
        const bool wait_attack = keys->state(key_role::wait_attack, devices[i]).pressed;
        attack = attack || first || wait_attack;
      }
      return attack ? turn_command_t{command_attack, -1, false} : turn_command_t{command_wait, -1, false};
    }
    for (int i = 0; i < device_count; ++i) {
      if (keys->bound(key_role::direct_attack, devices[i]) &&
          keys->state(key_role::direct_attack, devices[i]).pressed) {
        return {command_attack, -1, false};
      }
    }
  }

  // The pointer held on the floor.
  const held_pointer_t& held = held_pointer();
  // On the first step of a hold the repeat deadline is still 0, so only the first deadline delays
  // it.
  if (!turn_in_place_held && hold.valid && now > held.first_deadline && now > held.repeat_deadline && player &&
      logic) {
    const std::int32_t direction = hold.record.direction;
    // The step may differ from the pointed direction. The walk uses the step, while the search for
    // a target uses the direction itself.
    const std::int32_t step = logic->walk_step_direction(*player, direction);
    if (step_allowed(step)) {
      forget_pointer();
      rearm_pointer_hold(now, input.frame_time);
      return {command_walk, step, false};
    }
    if (pointer_target_next_to(*player, direction)) {
      if (keys) {
        // Both presses are cleared so that the press behind this attack is not read again as
        // another one.
        keys->clear_press(key_role::first);
        keys->clear_press(key_role::wait_attack);
      }
      pending_click.reset();
      forget_pointer();
      return {command_attack, direction, true};
    }
    // Nothing could be done that way now, so the record is kept as the pending click and the later
    // sources still get their turn.
    if (step_allowed(direction)) pending_click = hold.record;
  }

  // A floor cell clicked a moment ago: the player turns toward it and waits.
  const click_latch_t latch = click_latch;
  // The latch is good for one look: it is cleared whether or not the click leads to a command.
  click_latch.cell = -1;
  if (latch.cell != -1 && now - latch.time <= latch_lifetime && (input_mode == 0 || input_mode == 3) && player &&
      (aiming || turn_in_place_held)) {
    std::optional<stratum::grid_fpoint> target;
    // The aimed rectangle comes first, unless it is the player's own area, which gives no
    // direction. Otherwise the pointer's cell serves, if the left button is held or the pointer is
    // still on the clicked cell.
    if (!pointer_gives_no_direction && !aim_handles.empty() && aim_rect != player->area()) {
      target = stratum::grid_rect_center(aim_rect);
    } else if ((left_held || stratum::grid_index(pointer.cell) == latch.cell) && pointer.cell.x != stratum::grid_none) {
      target = stratum::grid_point_to_float(pointer.cell);
    }
    if (target) {
      const stratum::grid_fpoint centre = stratum::grid_rect_center(player->area());
      const std::int32_t direction = stratum::direction8_from_vector(target->x - centre.x, target->y - centre.y);
      // With no direction to turn to, the player still waits.
      if (direction != -1) turn_player(direction, true);
      return {command_wait, -1, false};
    }
  }

  // The held left button repeats the last turn.
  if (left_held && keys && (input_mode != 0 || (pointer.clicked && keys->mouse_pressed(mouse_left)))) {
    // The right button held as well turns the input into a wait in modes 0 and 3; in other modes
    // it gives no command.
    if (keys->mouse_held(mouse_right)) {
      if (input_mode == 0 || input_mode == 3) result = {command_wait, -1, false};
      return result;
    }
    const std::int32_t direction = pointer_direction(pointer);
    if (direction != -1 && !turn_in_place_held && now > pointer_walk_deadline() && player && logic) {
      // Modes 0, 1 and 5 try a walk first and then an attack; mode 2 only attacks.
      const bool walks = input_mode == 0 || input_mode == 1 || input_mode == 5;
      if (walks) {
        const std::int32_t step = logic->walk_step_direction(*player, direction);
        if (step_allowed(step)) {
          core::refresh_cursor();
          arm_pointer_walk(now, input.frame_time);
          return {command_walk, step, false};
        }
      }
      if ((walks || input_mode == 2) && pointer_target_next_to(*player, direction)) return {command_attack, -1, false};
    }
    return result;
  }

  // The mode lasts as long as the left button is held, so a drag keeps the mode it began with
  // unless other code changes it.
  if (!left_held) input_mode = 0;
  return result;
}

}  // namespace tovrane::battle
