/*
 * Carries out one step of a unit: a passive may bend or cancel the direction, then facing and area
 * change and a move_t order is appended. perform_step treats stagger, veer and keeping out of
 * reach as alternatives, so at most one acts on a step. The reach part gathers holders near the
 * destination and tries positions by moving the unit's own area, which must be put back before the
 * real step. For the player's unit, walk_must_stop then looks around the new position and
 * remembers in stop_watch which unit stopped it. The hooks and that watch are static state shared
 * by all callers.
 */
#include "battle/logic/movement/perform_step.h"

#include <cmath>
#include <limits>

#include "app/settings/settings_values.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/movement/floor_marks.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/config/bt_config.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t stagger_first_entry = 32;
constexpr std::int32_t stagger_second_entry = 33;
// With both chances at this default, a unit loses its step in 0.5 * 0.5 = 25% of cases, looks for
// a random direction in another 25% and goes on as asked in 50%.
constexpr double stagger_default_chance = 0.5;
// Inclusive: reach_holders takes a unit at distance 4 and drops one at 5.
constexpr std::int32_t reach_shy_distance = 4;
constexpr double frames_per_second = 30.0;

step_hooks_t& hooks_storage() {
  static step_hooks_t hooks;
  return hooks;
}

// The unit that last stopped a step of the player's unit; a unit of an ended battle is gone, so
// the watch never outlives its battle.
std::weak_ptr<unit::unit_t>& stop_watch() {
  static std::weak_ptr<unit::unit_t> watch;
  return watch;
}

// An unset query counts as no pending action.
bool pending_action() {
  const auto& query = step_hooks().has_pending_action;
  return query && query();
}

double config_chance(const std::int32_t entry) {
  const btconfig_entry* found = btconfig_find(entry);
  return found != nullptr ? btconfig_as_double(*found, stagger_default_chance) : stagger_default_chance;
}

h_rect_t<int> rect_at(const unit::unit_t& unit, const horizontal_t<int> at) {
  return {at.x, at.y, at.x + unit.size, at.y + unit.size};
}

// Starts from the area stored in the unit at the time of the call, so it gives a wrong destination
// while in_foreign_reach has the unit on a trial position.
h_rect_t<int> moved_rect(const unit::unit_t& unit, const std::int32_t dir) {
  const stratum::grid_offset d = stratum::dir_offset(dir);
  return rect_at(unit, {unit.has_area_t::area.left + d.dx, unit.has_area_t::area.top + d.dy});
}

std::int32_t room_of(const system_t& battle, const horizontal_t<int> cell) {
  return stratum::room_index_of_cell(battle.floor, stratum::grid_index(cell));
}

horizontal_t<int> top_left(const h_rect_t<int>& rect) { return {rect.left, rect.top}; }

// Distance from a cell to a rectangle's nearest corner cell (for one cell, between the cells).
std::int32_t corner_distance(const horizontal_t<int> cell, const h_rect_t<int>& rect) {
  return rect_distance(cell, rect);
}

// The stagger: true when the unit loses its step; otherwise `dir` may change.
bool stagger(unit::unit_t& unit, std::int32_t& dir) {
  // Leaves before the draws, so a pending action uses up no random number here.
  if ((party_byte(unit) & 0x01u) != 0 && pending_action()) return false;
  if (!data::bernoulli_trial(data::generator_a(), config_chance(stagger_first_entry))) return false;
  if (data::bernoulli_trial(data::generator_b(), config_chance(stagger_second_entry))) return true;
  const std::int32_t r = random_int_between({0, 7}, data::generator_b());
  // Tries the eight directions in a ring from a random start: r = 6 gives 6, 7, 0, 1 and so on up
  // to 5. The direction the unit faces is passed over, and if no other is free the requested `dir`
  // stands.
  for (std::int32_t i = 0; i < 8; ++i) {
    const std::int32_t d = (r + i) % 8;
    if (d == unit.dir) continue;
    if (step_test(unit, d, 0)) {
      dir = d;
      break;
    }
  }
  return false;
}

void veer(unit::unit_t& unit, const std::int32_t move_mode, const std::int32_t avoid, std::int32_t& dir) {
  // Mode 1 always tries to veer; other modes do so half of the time.
  if (move_mode != 1 && !data::bernoulli_trial(data::generator_a(), 0.5)) return;
  const std::int32_t sign = data::bernoulli_trial(data::generator_b(), 0.5) ? -1 : 1;
  system_t* const battle = unit.system;
  const std::shared_ptr<unit::unit_t> player = battle != nullptr ? battle->player() : nullptr;
  // A valet may veer only to a place that still touches the player's unit.
  const bool keep_adjacent = is_valet(unit) && player != nullptr;
  const bool avoid_traps = avoid == 1 && battle != nullptr && !trap_cells(*battle).empty();
  // The two neighbouring directions, in random order. When neither passes, `dir` is left as it
  // was.
  for (const std::int32_t d : {stratum::rotate_direction8(dir, sign), stratum::rotate_direction8(dir, -sign)}) {
    if (!step_test(unit, d, 0)) continue;
    const h_rect_t<int> moved = moved_rect(unit, d);
    if (keep_adjacent && !is_adjacent_rect(moved, player->area())) continue;
    if (avoid_traps && covers_listed(*battle, moved)) continue;
    dir = d;
    return;
  }
}

// A direction one or two eighths off `dir` that stays as near the reference as the destination
// and out of every holder's reach; -1 when none.
std::int32_t reach_escape(unit::unit_t& unit, const reach_holder_list& holders, const h_rect_t<int>& saved,
                          const horizontal_t<int> ref, const std::int32_t cur, const std::int32_t dir) {
  system_t& battle = *unit.system;
  const std::int32_t master = unit.info != nullptr ? unit.info->id() : 0;
  // Smaller turns win: for dir 3 the first round looks at 4 and 2, and the second, at 5 and 1,
  // runs only if both failed.
  for (const std::int32_t k : {1, 2}) {
    std::vector<std::int32_t> found;
    for (const std::int32_t s : {1, -1}) {
      const std::int32_t d2 = stratum::rotate_direction8(dir, s * k);
      const stratum::grid_offset o = stratum::dir_offset(d2);
      const horizontal_t<int> at{saved.left + o.dx, saved.top + o.dy};
      const h_rect_t<int> r = rect_at(unit, at);
      // `cur` is the reference's distance to the original destination; an equal distance is
      // accepted, a greater one is not.
      if (corner_distance(ref, r) > cur) continue;
      if (!placeable_for_record(battle, master, unit.size, at.x, at.y)) continue;
      // This moves the unit's area to `at`, which is why candidates are built from `saved` and not
      // from the live area.
      if (in_foreign_reach(unit, holders, at)) continue;
      found.push_back(d2);
    }
    if (found.empty()) continue;
    // With two candidates the AI's own generator decides; a lone one draws nothing. The
    // static_cast relies on reach_shy_applies having confirmed the type.
    if (found.size() > 1) shuffle_ids(found, get_ai(static_cast<unit::npc_unit_t&>(unit)).randoms[0]);
    return found.front();
  }
  return -1;
}

void keep_out_of_reach(unit::unit_t& unit, std::int32_t& dir) {
  system_t& battle = *unit.system;
  const h_rect_t<int> saved = unit.area();
  // Must be computed before the trials below shift the unit's area.
  const h_rect_t<int> destination = moved_rect(unit, dir);
  const std::shared_ptr<unit::unit_t> player = battle.player();
  const std::int32_t player_room = player != nullptr ? room_of(battle, top_left(player->area())) : -1;
  const reach_holder_list holders =
      reach_holders(destination, battle, player, player_room, room_of(battle, top_left(saved)));
  for (const reach_holder_t& holder : holders) {
    if (!in_foreign_reach(unit, holders, top_left(destination))) continue;
    // With a player present the reference is the same for every holder; without one it is the
    // holder itself, so a later holder can yield an escape that an earlier one did not.
    const horizontal_t<int> ref = top_left(player != nullptr ? player->area() : holder.unit->area());
    const std::int32_t cur = corner_distance(ref, destination);
    const std::int32_t escape = reach_escape(unit, holders, saved, ref, cur, dir);
    // When no holder yields an escape, the unit steps into reach with its direction unchanged.
    if (escape != -1) {
      dir = escape;
      break;
    }
  }
  // Undoes the trial positions; perform_step computes the final rectangle from this area.
  unit.has_area_t::area = saved;
}

bool reach_shy_applies(unit::unit_t& unit, const std::int32_t avoid) {
  // Applies to enemy-side units in a battle, and only with `avoid` 0; veer looks at traps when it
  // is 1.
  if (enemy_byte(unit) == 0 || avoid != 0 || unit.system == nullptr) return false;
  if (!unit.has_passive(reach_shy_passive)) return false;
  // reach_escape needs the NPC type for its AI data.
  if (dynamic_cast<unit::npc_unit_t*>(&unit) == nullptr) return false;
  return room_of(*unit.system, top_left(unit.area())) != -1;
}

bool object_stops_walk(const unit::lower_t& object, const horizontal_t<int> position) {
  if (object.info != nullptr && object.info->id() == walk_through_object) return false;
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  if (trap != nullptr && trap->stop_exempt) return false;
  return cell_distance({object.x, object.z}, position) <= 1;
}

// Whether the walk of the player's unit stops after this step.
bool walk_must_stop(unit::unit_t& unit) {
  // With the skip setting on, the walk is not interrupted here.
  if (Settings().BtlSkipEnable != 0 || unit.system == nullptr) return false;
  system_t& battle = *unit.system;
  const h_rect_t<int> area = unit.area();
  // The unit's rectangle grown by one cell on each side: a one-cell unit at (5, 5) gives left and
  // top 4, right and bottom 7, that is cells 4 to 6.
  const h_rect_t<int> border{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
  const horizontal_t<int> position = top_left(area);
  if (battle.cells.any_in_rect(border, [&](const unit::lower_t& o) { return object_stops_walk(o, position); }))
    return true;
  // The unit that stopped the walk last is tested before the others. It must still be the one the
  // battle lists under its id, so a unit that was removed but is still referenced elsewhere does
  // not count.
  const std::shared_ptr<unit::unit_t> watched = stop_watch().lock();
  if (watched != nullptr && battle.unit_by_id(watched->id) == watched && stop_unit_check(border, position, *watched))
    return true;
  for (const auto& [id, other] : battle.units) {
    // The watched unit was tested above, so it is not tested again.
    if (other == nullptr || enemy_byte(*other) == 0 || other == watched) continue;
    if (stop_unit_check(border, position, *other)) {
      stop_watch() = other;
      return true;
    }
  }
  // Reached when nothing stops the walk; a stop caused by a floor object returns earlier and
  // leaves the watch as it is.
  stop_watch().reset();
  return false;
}

}  // namespace

void set_step_hooks(step_hooks_t hooks) { hooks_storage() = std::move(hooks); }
const step_hooks_t& step_hooks() { return hooks_storage(); }

const info::skillinf_t* reach_skill_of(unit::unit_t& unit) {
  const unit::attack_record_t& record = unit.refresh_passive_flag();
  // Null also when the flag is set but the record has no skill; reach_holders leaves out both
  // cases.
  return unit.attack_flag == 1 ? record.skill_record : nullptr;  // the flag: a kind-94 passive
}

reach_holder_list reach_holders(const h_rect_t<int>& destination, system_t& battle,
                                const std::shared_ptr<unit::unit_t>& player, const std::int32_t player_room,
                                const std::int32_t unit_room) {
  reach_holder_list holders;
  for (const auto& [id, other] : battle.units) {
    if (other == nullptr) continue;
    if (corner_distance(top_left(other->area()), destination) > reach_shy_distance) continue;
    // With a player, this compares the player's room with the moving unit's and so gives one
    // answer for all units; `player_room` is not used without one.
    const bool room_right = player != nullptr ? player_room == unit_room
                                              : room_of(battle, top_left(other->area())) == unit_room;
    if (!room_right) continue;
    const info::skillinf_t* skill = reach_skill_of(*other);
    if (skill != nullptr) holders.push_back({skill, other});
  }
  return holders;
}

bool in_foreign_reach(unit::unit_t& unit, const reach_holder_list& holders, const horizontal_t<int> position) {
  // Changes the unit and does not restore it: the caller has to save the area first and put it
  // back.
  unit.has_area_t::area = rect_at(unit, position);
  for (const reach_holder_t& holder : holders) {
    // The roles are turned round: the holder is the actor, and the moving unit is the target
    // judged by the holder's skill.
    if (!is_meddling_unit(*holder.unit, unit, skill_relation(*holder.skill))) continue;
    const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(*holder.unit));
    if (can_reach_rect(*holder.unit, unit.area(), skill_line_check(*holder.skill), area)) return true;
  }
  return false;
}

bool stop_unit_check(const h_rect_t<int>& border, const horizontal_t<int> position, unit::unit_t& other) {
  // Written as a negated comparison so that a NaN value is refused along with anything below 1.
  if (!(other.hp_now() >= 1.0)) return false;
  const h_rect_t<int> area = other.area();
  // Strict comparisons on exclusive edges: with border right at 7, a unit whose left is 6 overlaps
  // and one at 7 does not.
  const bool overlaps = area.left < border.right && border.left < area.right && area.top < border.bottom &&
                        border.top < area.bottom;
  if (!overlaps) return false;
  if (is_hidden_for_meddling(other)) return false;
  // Narrower than the border test, since it measures from the walker's top-left cell rather than
  // its whole rectangle.
  return corner_distance(position, area) <= 1;
}

bool perform_step(act_orders_t& orders, unit::unit_t& unit, const std::int32_t move_mode, const std::int32_t avoid,
                  std::int32_t dir, const bool skip_deviation) {
  // A staggering unit does not go on to veer or avoid reach, even when its stagger changes
  // nothing. With `skip_deviation` set, the stagger is bypassed and the other two are still
  // considered.
  if (unit.has_passive(stagger_passive) && !skip_deviation) {
    // A lost step returns true like a completed one, but facing and area stay put and no order is
    // added.
    if (stagger(unit, dir)) return true;
  } else if (unit.has_passive(veer_passive) && move_mode != 2) {
    veer(unit, move_mode, avoid, dir);
  } else if (reach_shy_applies(unit, avoid)) {
    keep_out_of_reach(unit, dir);
  }

  unit.dir = dir;
  // Set before walk_must_stop, which looks around the position the unit has now reached.
  unit.has_area_t::area = moved_rect(unit, dir);

  const bool player = (party_byte(unit) & 0x01u) != 0;
  bool stop = false;
  std::int32_t kind = move_mode != 0 ? 1 : 0;
  if (player) {
    // Called even if a pending action clears the result below, so the watch is kept up to date.
    stop = walk_must_stop(unit);
    kind = 0;
    if (pending_action()) {
      kind = 2;
      stop = false;
    }
  }

  auto move = std::make_shared<act::move_t>();
  move->figure = static_cast<gameid::UNIT_ID>(unit.id);
  move->target = top_left(unit.area());
  move->direction = dir;
  const std::int32_t step_time = unit.info != nullptr ? unit.info->class_or_stack() : 0;  // the step time in frames
  // Frames become seconds: 15 / 30.0 = 0.5. A time of 0, which also stands for a unit without
  // info, is passed on as NaN.
  move->step_time = step_time == 0 ? std::numeric_limits<double>::quiet_NaN() : step_time / frames_per_second;
  move->pace_setter = player;
  move->spare = static_cast<std::uint8_t>((party_byte(unit) >> 1) & 0x01u);
  move->hold_battle = stop;
  move->speed = kind;
  move->regard_unit = player ? static_cast<gameid::UNIT_ID>(unit.id) : gameid::UNIT_NONE;
  orders.entries.push_back(move);
  // Runs after the push, so the hook sees the order list with this move already in it.
  if (step_hooks().note_unit_move) step_hooks().note_unit_move(unit, orders, move);
  return true;
}

namespace test {
void reset_stop_watch() { stop_watch().reset(); }
}  // namespace test

}  // namespace tovrane::battle::logic
