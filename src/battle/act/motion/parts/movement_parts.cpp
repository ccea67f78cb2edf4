// The parts that move figures: steps out and back, the user's move to its end area, and blows
// that drive the subjects and the units piled up behind them.
#include "battle/act/motion/parts/movement_parts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/commands/steps.h"
#include "battle/presentation/effects/play_effect.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"

namespace tovrane::battle::act {

namespace {

constexpr double walk_seconds_per_five_cells = 0.5;
constexpr double self_step_pause = 0.1;
// An impact of zero, below zero or no number fails the comparison with this in blow_t::emit, so
// that entry gets neither a wait nor the hit sound.
constexpr double pile_sound_threshold = std::numeric_limits<double>::epsilon();
constexpr double stopped_shown_after_blow = 0.5;
constexpr float blow_bump_lift = 2.0f;
constexpr double blow_bump_back = 0.1;
// A pile chain longer than this (or one that loops) is cut there.
constexpr std::size_t most_pile_entries = 1024;
constexpr std::int32_t effect_rise_dust = 41;
constexpr std::int32_t effect_landing = 40;
constexpr double warp_rise_seconds = 1.0;
constexpr double sink_rate = 1.0;
constexpr double landing_pause = 0.05;
constexpr float fall_start_height = 60.0f;
// Stands for "not given" in any coordinate: recipro_t::emit starts from it for both axes of its
// target, and warp_t::emit passes it as the camera's height.
constexpr float no_height = std::numeric_limits<float>::quiet_NaN();

// The several-units effect `id` on one unit standing on `area`.
Interface::node_handle_t effect_on_unit(Interface::interface_t& iface, const std::int32_t id,
                                        const gameid::UNIT_ID unit,
                                        const h_rect_t<int>& area) {
  return Interface::play_effect(*iface.impl, id, nullptr, 1, &unit, 0, &area, 0,
                                Interface::make_size_predicate(*iface.impl));
}

// Each figure that travels with `unit` set onto the first cell of its area before or after.
void place_attached(Interface::interface_t& iface, const Interface::node_handle_t& head, const unit_t& unit,
                    const bool after) {
  // The placements hang on `head` side by side and no node is returned, so whatever the caller
  // pushes on `head` next does not queue behind them.
  for (const auto& [id, areas] : unit.attached) {
    const h_rect_t<int>& area = after ? areas.area_after : areas.area_before;
    head->push(Interface::make_place_actor_callback(*iface.impl, id, area.left, area.top));
  }
}

// An area's centre in 4-byte reals; an unset coordinate (0x80000000) counts as no number.
stratum::grid_fpoint landing_centre(const h_rect_t<int>& area) {
  constexpr std::int32_t unset = static_cast<std::int32_t>(0x80000000u);
  const auto axis = [](const std::int32_t low, const std::int32_t high) {
    // One unset edge voids its own axis and leaves the other usable. The edges become floats
    // before the subtraction, so distant values cannot overflow an int: 3 and 6 give 4.5.
    if (low == unset || high == unset) return std::numeric_limits<float>::quiet_NaN();
    const float from = static_cast<float>(low);
    return from + (static_cast<float>(high) - from) * 0.5f;
  };
  return {axis(area.left, area.right), axis(area.top, area.bottom)};
}

horizontal_t<int> area_first_cell(const h_rect_t<int>& area) { return {area.left, area.top}; }

// The action's direction as a step's: none (-1) for 8 and above.
std::int32_t action_step_direction(const std::int32_t direction) {
  // The unsigned cast turns a negative direction into a huge number, so one comparison rejects
  // both ends of the range.
  return static_cast<std::uint32_t>(direction) <= 7u ? direction : -1;
}

// The step of one unit, pushed on `head`. `target`, when given, is the point the unit steps
// toward (at the share `height` of the way from its centre).
Interface::node_handle_t push_unit_step(const step_t& part, const Interface::node_handle_t& head,
                                        Interface::interface_t& iface, const unit_t& unit, std::int32_t direction,
                                        double hold, const stratum::grid_fpoint* target) {
  const std::int32_t size = unit_size(unit);
  float distance = part.distance;
  float lift = part.lift;
  if (size >= 2) {
    // Growth follows the square root of the size, so a unit of size 4 steps twice as far and twice
    // as high as the part says.
    const float grow = std::sqrt(static_cast<float>(size));
    distance *= grow;
    lift *= grow;
  } else if ((unit.display & 0x0Cu) != 0 || (unit.display & 0x400u) != 0) {
    // A size 1 unit with one of these display bits grows as if its size were 2, by about 1.41. For
    // larger units the bits are not looked at.
    distance *= std::sqrt(2.0f);
    lift *= std::sqrt(2.0f);
  }
  float height = part.height;
  horizontal_t<int> out_cell{};
  const horizontal_t<int>* out = nullptr;
  if (target == nullptr) {
    if (size >= 2 && !part.flag27) {
      // The magnitude grows with the size and copysign restores the direction of the offset: size
      // 3 with height -1 gives 3 + 1 - 1.5 = 2.5, hence -2.5. From size 2 up the sum is at least
      // 0.5, so it cannot turn over the sign.
      height = std::copysign((static_cast<float>(size) + std::fabs(height)) - 1.5f, height);
      // Odd directions stretch the height by about 1.26. The check for 0 or more has to stay,
      // because -1 (no direction) also has its lowest bit set.
      if (direction >= 0 && (direction & 1) != 0) height *= std::cbrt(2.0f);
    }
  } else {
    // Here `part.height` is a share of the way and not a height: from (2, 2) toward (6, 4), 0.5
    // gives (4, 3). A share of 0 stays on the unit's own centre and 1 reaches the target.
    const stratum::grid_fpoint from = stratum::grid_rect_center(unit.area_after);
    const stratum::grid_fpoint toward{from.x + (target->x - from.x) * part.height,
                                      from.y + (target->y - from.y) * part.height};
    out_cell = stratum::float_to_grid_point(toward);
    // `out_cell` is declared outside this branch because `out` must still point at a living object
    // in the call below.
    out = &out_cell;
  }
  return head->push(Interface::make_step_plain(*iface.impl, unit.unit, area_first_cell(unit.area_after), direction,
                                               lift, part.out_time, part.back_time, distance, height, out, hold));
}

// Drives one unit of a blow from `from` to `to`; `direction` becomes the drive's own when the
// unit moved and carries over to the next unit of the same subject.
Interface::node_handle_t blow_one_unit(const blow_t& part, const Interface::node_handle_t& head,
                                       Interface::interface_t& iface, const pre_unit_t& unit, std::int32_t turn_to,
                                       std::int32_t& direction, const pile_record_t* pile,
                                       const std::shared_ptr<int>& show_token) {
  if (show_token) {
    head->push(Interface::make_show_actor_callback(*iface.impl, unit.unit, show_token, Interface::fade_speed_t(true),
                                                   Interface::fade_speed_t(false), 0));
  }
  // A unit that stays put keeps the direction it was handed, so its bump points the way the unit
  // before it in the pile was driven. The update must come before the seconds, whose bonus depends
  // on it.
  const bool moved = unit_moved(unit);
  if (moved) {
    direction = stratum::direction8_from_vector(static_cast<float>(unit.area_after.left - unit.area_before.left),
                                                static_cast<float>(unit.area_after.top - unit.area_before.top));
  }
  const double seconds =
      blow_seconds(unit.area_before, unit.area_after, part.cell_time, part.cube_root) +
      blow_direction_bonus(part.knock, direction);
  // A unit slides when it has no pile record, or when its record is not anchored and its first
  // cell changed. An anchored record, or a record on a unit that stayed, leads to the bump below
  // instead.
  if (pile == nullptr || (!pile->anchored && moved)) {
    return head->push(Interface::make_move2(*iface.impl, unit.unit, area_first_cell(unit.area_after),
                                            part.turn ? turn_to : -1, seconds, false, 0.0f));
  }
  // The bump rises by the fixed lift with no distance of its own and `knock` as its height. Its
  // hold contains the outward time as well as `recover`, so a longer blow also lengthens the hold.
  auto bump = Interface::make_step_plain(*iface.impl, unit.unit, area_first_cell(unit.area_after), direction,
                                         blow_bump_lift, seconds, blow_bump_back, 0.0f, part.knock, nullptr,
                                         seconds + part.recover);
  // The slide above takes the facing as an argument, but the step does not, so the turn becomes a
  // node of its own ahead of the bump. The bump's node is returned either way, which lets the
  // caller wait for the movement and not for the turn.
  if (part.turn) return head->push(iface.set_facing(unit.unit, turn_to, false, false))->push(std::move(bump));
  return head->push(std::move(bump));
}

// The squared distance between two first cells, in 4-byte reals.
float squared_cells(const h_rect_t<int>& a, const horizontal_t<int>& b) {
  const float dx = static_cast<float>(a.left) - static_cast<float>(b.x);
  const float dy = static_cast<float>(a.top) - static_cast<float>(b.y);
  return dx * dx + dy * dy;
}

// The share of the previous unit's slide after which it hits a unit standing at `at`.
double hit_share(const pre_unit_t& previous, const horizontal_t<int>& at) {
  // The share weighs squared distances, so it is not the plain fraction of the way. A slide from
  // (0, 0) to (2, 0) against a unit at (3, 0) gives a = 9 and b = 1, hence 0.9.
  const float a = squared_cells(previous.area_before, at);
  const float b = squared_cells(previous.area_after, at);
  const float sum = a + b;
  // The sum is zero when both ends of the slide lie on the struck cell; returning 1 avoids
  // dividing 0 by 0, which would spread through every later pile time.
  if (sum == 0.0f) return 1.0;
  return static_cast<double>(a / sum);
}

}  // namespace

// ---- The sums ---------------------------------------------------------------------------------

double step_hold_seconds(const std::int32_t anchor, const double offset, const timing_t& timing,
                         const double moment) {
  double at = timing.moment7;
  switch (anchor) {
    case 1: at = timing.approach + timing.moment3; break;
    case 2: at = timing.moment4; break;
    case 3: at = timing.moment5; break;
    default: break;
  }
  // With anchor 3, moment 5 at 2.0, an offset of 0.3, moment 7 at 2.1 and `moment` 0.5, the cap
  // wins over 2.3 and the hold is 1.6. The comparison below also turns a hold that is no number
  // into 0.
  const double hold = std::min(at + offset, timing.moment7) - moment;
  return hold > 0.0 ? hold : 0.0;
}

double walk_seconds(const h_rect_t<int>& from, const h_rect_t<int>& to) {
  const stratum::grid_fpoint a = stratum::grid_rect_center(from);
  const stratum::grid_fpoint b = stratum::grid_rect_center(to);
  const double distance = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  // Written as a negation so that a distance that is no number is caught too; `distance <= 0.0`
  // would let it through. Centres 10 cells apart give 1 second.
  if (!(distance > 0.0)) return 0.0;
  return distance / 5.0 * walk_seconds_per_five_cells;
}

double user_move_seconds(const std::int32_t style, const double pace, const timing_t& timing, const double moment) {
  double at = 0.0;
  switch (style) {
    case 1: at = timing.moment1; break;
    case 2: at = timing.moment3; break;
    case 3: at = timing.moment4; break;
    case 4: at = timing.moment5; break;
    // Shared by style 5 and above and by style 0 or below. For the latter `pace` alone is the end
    // time, so a pace of 0.3 at `moment` 0.4 is already past and the move takes 0 seconds.
    default: at = style >= 5 ? timing.moment7 : 0.0; break;
  }
  const double seconds = std::min(at + pace, timing.moment7) - moment;
  return seconds > 0.0 ? seconds : 0.0;
}

// For 8 cells at 0.1 a cell the slide takes 0.8 s, and with `cube_root` 0.2 s, so long blows are
// shortened far more than short ones. The coordinates are subtracted as doubles, which keeps
// extreme values from overflowing.
double blow_seconds(const h_rect_t<int>& from, const h_rect_t<int>& to, const double cell_time, const bool cube_root) {
  double distance = std::hypot(static_cast<double>(to.left) - from.left, static_cast<double>(to.top) - from.top);
  if (cube_root) distance = std::cbrt(distance);
  return distance * static_cast<double>(static_cast<float>(cell_time));
}

double blow_direction_bonus(const float knock, const std::int32_t direction) {
  // Directions outside 0 to 7 must leave before the vector lookup. Otherwise the vector's length
  // scales the result: length 1 with a knock of 2 adds 0.1 s.
  if (static_cast<std::uint32_t>(direction) > 7u) return 0.0;
  const stratum::grid_vector unit = stratum::dir_unit_vector(direction);
  return std::hypot(static_cast<double>(unit.dx), static_cast<double>(unit.dy)) * knock * 0.05;
}

bool unit_moved(const pre_unit_t& unit) {
  // Size is ignored: an area that changes its right or bottom edge but keeps its first cell has
  // not moved.
  return unit.area_before.left != unit.area_after.left || unit.area_before.top != unit.area_after.top;
}

fall_points_t fall_points(const pre_unit_t& user, const h_rect_t<int>& target_area) {
  fall_points_t points{landing_centre(user.area_after), landing_centre(target_area)};
  // Taking half the size from a centre leads back to the first cell: an end area from 4 to 7 has
  // its centre at 5.5 and size 3, so home is 4. The target is shifted by the user's size too,
  // whatever the width of the target area. A coordinate that is no number stays so.
  if (user.master_record != nullptr) {
    const float half = static_cast<float>(unit_size(user)) / 2.0f;
    points.home = {points.home.x - half, points.home.y - half};
    points.target = {points.target.x - half, points.target.y - half};
  }
  return points;
}

std::int32_t unit_size(const pre_unit_t& unit) {
  if (unit.master_record == nullptr) return 1;
  // Subtracted in 64 bits because an unset edge is the lowest 32-bit value and would overflow an
  // int. Widths outside 1 to 64, such as those from unset or reversed edges, fall back to 1, so
  // callers can rely on a positive size.
  const std::int64_t width = static_cast<std::int64_t>(unit.area_after.right) - unit.area_after.left;
  return width >= 1 && width <= 64 ? static_cast<std::int32_t>(width) : 1;
}

// ---- Steps ------------------------------------------------------------------------------------

void step_t::prepare(Interface::interface_t& /*iface*/, const action_t& /*action*/, double /*moment*/,
                     timing_t& timing) const {
  // No moment is pushed back for a step; step_hold_seconds fits the hold in before moment 7
  // instead.
  timing.stepped = true;
}

void step_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, const double moment,
                  timing_t& timing, const motion_t& /*motion*/, const bool companion) const {
  if (companion) return;
  // Worked out once, so the user and the chosen subjects share the same hold.
  const double hold = step_hold_seconds(anchor, offset, timing, moment);
  // The pause hangs behind the user's own step. The subjects' steps go on `move_head` itself, so
  // they do not queue behind it.
  if (self) {
    push_unit_step(*this, heads.move_head, iface, action.user, action_step_direction(action.direction), hold, nullptr)
        ->push(iface.wait_time(self_step_pause));
  }
  if (!(others || others_alt || others_multi)) return;
  // The opposite of the action's direction: 1 becomes 5 and 6 becomes 2. Without a valid direction
  // the subjects get -1, as the user does.
  const std::int32_t away = static_cast<std::uint32_t>(action.direction) <= 7u ? (action.direction + 4) % 8 : -1;
  unit_selection_t selection;
  selection.others = others;
  selection.others_alt = others_alt;
  selection.others_multi = others_multi;
  const std::int32_t user_size = unit_size(action.user);
  for (unit_t* const subject : selected_units(selection, action)) {
    if (!from_start) {
      push_unit_step(*this, heads.move_head, iface, *subject, away, hold, nullptr);
      continue;
    }
    stratum::grid_fpoint target = stratum::grid_rect_center(action.user.area_after);
    const std::int32_t size = unit_size(*subject);
    // For a subject larger than the user the aim moves back by half the difference on both axes:
    // size 3 against size 1 shifts it by one cell. Equal or smaller subjects aim at the user's
    // centre unchanged.
    if (size > user_size) {
      const float back = static_cast<float>(size - user_size) / 2.0f;
      target.x -= back;
      target.y -= back;
    }
    push_unit_step(*this, heads.move_head, iface, *subject, away, hold, &target);
  }
}

// ---- The user's move --------------------------------------------------------------------------

void user_move_t::prepare(Interface::interface_t& /*iface*/, const action_t& action, double /*moment*/,
                          timing_t& timing) const {
  const double approach = walk_seconds(action.user.area_before, action.user.area_after);
  // Without a walk the record stays untouched, including its `approach` and `delay`.
  if (approach <= 0.0) return;
  // Order matters here: `delay` needs moment 7 from before the shift, and moment 2 must take
  // moment 1 before that is raised. With an approach of 1.0 and moment 1 at 0.5, moment 2 becomes
  // 0.5 and moment 1 becomes 1.5.
  const double old_moment7 = timing.moment7;
  timing.approach = approach;
  timing.moment2 = timing.moment1;
  timing.moment1 += approach;
  timing.moment3 += approach;
  timing.moment5 += approach;
  timing.moment6 += approach;
  timing.moment7 += approach;
  timing.delay = timing_t::delay_t{approach, old_moment7, string_t("READY"), 3};
}

void user_move_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, const double moment,
                       timing_t& timing, const motion_t& /*motion*/, const bool companion) const {
  if (companion) return;
  const double seconds = user_move_seconds(style, pace, timing, moment);
  const user_t& user = action.user;
  const bool player = (user.display & 0x01u) != 0;
  if (player) heads.move_head->push(Interface::make_regard_callback(*iface.impl, user.unit));
  // Followers get the user's seconds, so moves of equal length run beside the user's. They hang on
  // the same head and always use a plain move, while `move_flag` and `height` apply to the user
  // alone.
  for (const auto& [id, follower] : action.followers) {
    heads.move_head->push(
        Interface::make_move2(*iface.impl, follower.unit, area_first_cell(follower.area_after), -1, seconds, false,
                              0.0f));
  }
  Interface::node_handle_t moved = heads.move_head->push(
      Interface::make_move2(*iface.impl, user.unit, area_first_cell(user.area_after), -1, seconds, move_flag, height));
  // Closes the regard opened above. It hangs behind the user's move, so the regard ends and the
  // camera is set on the end area once that move is done.
  if (player) {
    moved->push(Interface::end_regard(*iface.impl))
        ->push(iface.camera_at(static_cast<std::int32_t>(user.unit), stratum::grid_rect_center(user.area_after),
                               std::numeric_limits<float>::quiet_NaN()));
  }
}

// ---- Lunges, tosses, warps, rises and falls ---------------------------------------------------

void recipro_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                     timing_t& /*timing*/, const motion_t& /*motion*/, const bool companion) const {
  if (companion) return;
  const user_t& user = action.user;
  stratum::grid_fpoint target{no_height, no_height};
  // Any other kind passes a target with no number on both axes. For kind 1 the offsets start at
  // the user's centre, `distance` along x and `height` along y, and an offset that is no number
  // leaves its axis on the centre.
  if (kind == 1) {
    target = stratum::grid_rect_center(user.area_after);
    if (!std::isnan(distance)) target.x += distance;
    if (!std::isnan(height)) target.y += height;
  }
  heads.move_head->push(Interface::make_recipro(*iface.impl, user.unit, area_first_cell(user.area_after), target,
                                                go_time,
                                                stay_time, back_time));
}

void toss_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                  timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  heads.show_head->push(iface.toss(action.user.unit, scale, spread, time, hold, height));
}

void warp_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                  timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  // Kind 1 lifts the units off from where they began and kind 2 brings them down where they end;
  // other kinds push nothing.
  if (kind != 1 && kind != 2) return;
  for (subject_t* const subject : action.effective) {
    // Taken afresh for each subject, because the camera branch below replaces it; otherwise one
    // subject's camera nodes would hold up the next subject.
    Interface::node_handle_t head = heads.move_head;
    if (kind == 1) {
      place_attached(iface, head, *subject, false);
      head->push(Interface::make_place_actor_callback(*iface.impl, subject->unit, subject->area_before.left,
                                                      subject->area_before.top))
          ->push(effect_on_unit(iface, effect_rise_dust, subject->unit, subject->area_before))
          ->push(Interface::make_launch(*iface.impl, subject->unit, warp_rise_seconds));
      continue;
    }
    if ((subject->display & 0x01u) != 0) {
      head = head->push(Interface::end_regard(*iface.impl))
                 ->push(iface.camera(static_cast<std::int32_t>(subject->unit), area_first_cell(subject->area_after),
                                     no_height));
    }
    // `head` may now be the camera node, so the landing waits for the camera. The unit is put on
    // its end cell before it sinks, and the effects follow the landing pause so that they show on
    // contact.
    place_attached(iface, head, *subject, true);
    head->push(Interface::make_place_actor_callback(*iface.impl, subject->unit, subject->area_after.left,
                                                    subject->area_after.top))
        ->push(Interface::make_subside(*iface.impl, subject->unit, sink_rate))
        ->push(iface.wait_time(landing_pause))
        ->push(effect_on_unit(iface, effect_rise_dust, subject->unit, subject->area_after))
        ->push(effect_on_unit(iface, effect_landing, subject->unit, subject->area_after));
  }
}

void rise_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                  timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  const user_t& user = action.user;
  // Only the attached figures are placed; the user itself launches from where it stands.
  place_attached(iface, heads.show_head, user, false);
  heads.show_head->push(effect_on_unit(iface, effect_rise_dust, user.unit, user.area_before))
      ->push(Interface::make_launch(*iface.impl, user.unit, time));
}

void fall_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                  timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  const user_t& user = action.user;
  // The names bind by member order, and both members have the same type, so reordering
  // fall_points_t would swap the drop and the settling point without an error.
  const auto [home, target] = fall_points(user, action.target_area);
  place_attached(iface, heads.show_head, user, false);
  // One chain: the user drops onto the target area, the impact effects play after a short pause,
  // and after `delay` it steps back to `home`, where the last dust rises. Moving a link changes
  // when everything behind it starts.
  heads.show_head->push(Interface::make_fall_callback(*iface.impl, user.unit, target.x, target.y, fall_start_height))
      ->push(Interface::make_subside(*iface.impl, user.unit, time))
      ->push(iface.wait_time(landing_pause))
      ->push(effect_on_unit(iface, effect_rise_dust, user.unit, action.target_area))
      ->push(effect_on_unit(iface, effect_landing, user.unit, action.target_area))
      ->push(iface.wait_time(delay))
      ->push(Interface::make_stepback(*iface.impl, user.unit, home, action.direction, bounce, settle))
      ->push(effect_on_unit(iface, effect_rise_dust, user.unit, user.area_after));
}

// ---- Blows ------------------------------------------------------------------------------------

void blow_t::prepare(Interface::interface_t& /*iface*/, const action_t& action, double /*moment*/,
                     timing_t& timing) const {
  // Although the action is const, the chain entries behind its pointers are written here. emit
  // reads their `impact`, so prepare has to run first.
  for (const subject_t& subject : action.subjects) {
    double pile_time = 0.0;
    if (!subject.chain) {
      if (const pile_record_t* const record = subject.pile.get()) {
        double share = 1.0;
        double seconds = blow_seconds(subject.area_before, subject.area_after, cell_time, cube_root);
        // A slide from (0, 0) to (2, 0) at 0.1 a cell takes 0.2 s; a record cell at (3, 0) makes
        // the share 0.9, so with `recover` 0.3 the pile time is 0.48. An anchored or unmoved
        // subject counts its whole time plus the bonus.
        if (!record->anchored && unit_moved(subject)) {
          share = hit_share(subject, record->cell);
        } else {
          seconds += blow_direction_bonus(knock, action.direction);
        }
        pile_time = share * seconds + recover;
      }
    } else {
      double start = 0.0;
      const pre_unit_t* previous = &subject;
      const pile_record_t* record = subject.pile.get();
      std::size_t entries = 0;
      for (pileup_t* entry = subject.chain.get(); entry != nullptr; entry = entry->chain.get()) {
        double share = 1.0;
        // These are the seconds of the unit that does the hitting, not of `entry`; the first entry
        // is struck by the subject itself.
        double seconds = blow_seconds(previous->area_before, previous->area_after, cell_time, cube_root);
        // Without a record the share is always computed, even for a unit that stayed; with one, it
        // must be unanchored and the unit must have moved.
        if ((record == nullptr || !record->anchored) && (record == nullptr || unit_moved(*previous))) {
          share = hit_share(*previous, area_first_cell(entry->area_before));
        } else {
          seconds += blow_direction_bonus(knock, action.direction);
        }
        entry->travel = seconds;
        entry->ratio = share;
        // Hits add up along the chain. Two slides of 0.2 s with share 0.9 and `recover` 0.3 give
        // times 0.18 and 0.36 and impacts 0.47 and 0.65. `pile_time` is overwritten on each round,
        // so the last entry decides it.
        start += seconds * share;
        entry->time = start;
        pile_time = start + recover;
        entry->impact = pile_time - seconds * 0.05;
        previous = entry;
        record = entry->pile.get();
        if (++entries >= most_pile_entries) break;
      }
    }
    // Added once per subject, so the pile times of several subjects sum up. A subject with neither
    // chain nor record adds 0.
    timing.moment7 += pile_time;
    timing.moment6 += pile_time;
  }
}

void blow_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                  timing_t& /*timing*/, const motion_t& motion, bool /*companion*/) const {
  for (subject_t& subject : action.subjects) {
    std::shared_ptr<int> show_token;
    // One token is shared by the subject and its pile, so a single release at the end covers them
    // all. Bit 0 of the motion's options turns this off.
    if ((subject.stopped || subject.stopped_copy) && (motion.options & 1) == 0) show_token = std::make_shared<int>(0);
    // Started anew for each subject, since blow_one_unit changes it along the pile.
    std::int32_t direction = action.direction;
    Interface::node_handle_t node;
    if (!subject.piled_up() && !unit_moved(subject)) {
      node = heads.move_head->push(iface.set_facing(subject.unit, subject.turn_to, false, false));
    } else {
      node = blow_one_unit(*this, heads.move_head, iface, subject, subject.turn_to, direction, subject.pile.get(),
                           show_token);
    }
    if (subject.chain) {
      // Weak pointers let the watch follow the blows without keeping their nodes alive.
      std::vector<std::weak_ptr<const void>> blows{node};
      std::size_t entries = 0;
      for (pileup_t* entry = subject.chain.get(); entry != nullptr; entry = entry->chain.get()) {
        // Entries hang on the common head and not on one another, because `impact` already counts
        // from the start of the subject's blow. Chaining them would add the waits twice.
        Interface::node_handle_t at = heads.move_head;
        if (entry->impact > pile_sound_threshold) {
          at = at->push(iface.wait_time(entry->impact))
                   ->push(Interface::make_sound_callback(*iface.impl, u"sb005", 1.0f));
        }
        blows.push_back(
            blow_one_unit(*this, at, iface, *entry, entry->turn_to, direction, entry->pile.get(), show_token));
        if (++entries >= most_pile_entries) break;
      }
      // With a pile the release must wait for all the blows, so `node` becomes the watch. Without
      // a token it is not needed, and the collected nodes are dropped.
      if (show_token) node = heads.show_head->push(iface.waits_watch(std::move(blows)));
    }
    if (show_token) {
      node->push(iface.wait_time(stopped_shown_after_blow))->push(Interface::release_at(*iface.impl, show_token));
    }
  }
}

}  // namespace tovrane::battle::act
