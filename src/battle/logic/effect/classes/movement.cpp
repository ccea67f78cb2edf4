// The user's own moves: the dash (`dash_t`) with the allies stepping out of the player's way, the
// walk plan (`walk_t`) through allies, the swap of places (`swap_t`) with its judge, and the
// retreat (`retreat_t`).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/classes/unit_steps.h"
#include "battle/logic/effect/helpers/movement_bookkeeping.h"
#include "battle/logic/effect/helpers/relocation.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/registry/registry_walk.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t hug_bound_text = 228;
constexpr std::int32_t stride_enter_mode = 0;  // walks and dashes
// Both units are parked on this cell while a swap is tested, so that neither stands in the other's
// way.
constexpr horizontal_t<int> swap_lift_cell = {-100, -100};
constexpr std::uint8_t player_side_bit = 0x01;
constexpr std::int32_t retreat_result_code = 1;




// Right and bottom lie outside the area: with left 3 and right 5, the columns 3 and 4 are covered.
bool area_covers(const h_rect_t<int>& area, const horizontal_t<int> cell) {
  return cell.x >= area.left && cell.x < area.right && cell.y >= area.top && cell.y < area.bottom;
}


bool is_player_sided(const unit::unit_t& unit) { return (party_byte(unit) & player_side_bit) != 0; }

// Holds someone and is held by nobody.
bool is_hug_bound(const unit::unit_t& unit) { return unit.hold != nullptr && !unit.lock_held_by(); }

// The refusal line of a user held to its place by its own hug.
void log_hug_bound(act::action_t& act, const unit::unit_t& unit, const std::int32_t effect_id) {
  make_show_log3_b(act, compose_bt_line(hug_bound_text, [&](bt_message_t& message) {
                     unit::append_unit_name(message, unit);
                     message.bttext_expand(bt_tag_skill, &bt_text_wide(find_bt_text(1, effect_id)), bt_colour_skill);
                   }));
}

// Copies the unit's present cell and direction, so it has to be called after the unit has been
// moved and turned.
void push_dash_actor(act::action_t& act, const unit::unit_t& unit, const bool player) {
  auto order = std::make_unique<act::dash_actor_t>();
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  order->direction = unit.dir;
  order->cell = area_origin(unit);
  order->camera = player;
  act.suborders.push_back(std::move(order));
}

// Keeps a moved unit's areas in the act action's map of moves: a new entry starts from the area
// the action knows for the unit (the user area, else its last subject's, else where it stood).
void note_dash_move(act::action_t& act, const unit::unit_t& unit, const h_rect_t<int>& old_area) {
  const auto id = static_cast<gameid::UNIT_ID>(unit.id);
  // An existing entry keeps its starting area and only its end moves on: an ally stepping from x 5
  // to 4 and then to 3 is recorded as 5 to 3.
  const auto [entry, added] = act.followers.try_emplace(id, unit);
  if (added) {
    entry->second.area_before = old_area;
    if (act.user.unit == id) {
      entry->second.area_before = act.user_area;
    } else {
      // Searched from the back, because the latest subject entry of the unit holds its most recent
      // area.
      const auto last = std::find_if(act.subjects.rbegin(), act.subjects.rend(),
                                     [id](const act::subject_t& subject) { return subject.unit == id; });
      if (last != act.subjects.rend()) entry->second.area_before = last->area_after;
    }
  }
  entry->second.area_after = unit.area();
}

// Allies on the player's cell, or on one another's, step back against the dash until a whole
// pass moves nobody; answers the moved allies by id. Each move leaves a taken cell for a free
// one, so the passes end; the cap only guards against a cell test that lets units share.
std::map<std::int32_t, std::shared_ptr<unit::unit_t>> step_allies_back(system_t& system, act::action_t& act,
                                                                        const unit::unit_t& player,
                                                                        const horizontal_t<int> step) {
  // Keyed by id, so an ally that steps back several times is answered once, and the caller gets
  // one dash order for it, at its final cell.
  std::map<std::int32_t, std::shared_ptr<unit::unit_t>> moved;
  std::vector<std::shared_ptr<unit::unit_t>> members = registry_member_list(system);
  // The player is taken out so that it is not itself pushed back; its cell is compared separately
  // below.
  std::erase_if(members, [&](const std::shared_ptr<unit::unit_t>& member) { return member.get() == &player; });
  // With four allies the cap is 64 * 5 = 320 passes, and each pass moves one ally at most.
  const std::size_t pass_cap = 64 * (members.size() + 1);
  for (std::size_t pass = 0; pass < pass_cap; ++pass) {
    bool stepped = false;
    for (const std::shared_ptr<unit::unit_t>& member : members) {
      const horizontal_t<int> cell = area_origin(*member);
      const bool crowded = cell == area_origin(player) || std::ranges::any_of(members, [&](const auto& other) {
                             return other != member && area_origin(*other) == cell;
                           });
      if (!crowded) continue;
      const horizontal_t<int> back{cell.x - step.x, cell.y - step.y};
      // An ally with no room behind it stays where it is, and the search goes on with the next
      // one.
      if (!place_test(*member, stride_enter_mode, back)) continue;
      const h_rect_t<int> old_area = member->area();
      move_area_to(*member, back);
      note_dash_move(act, *member, old_area);
      moved[member->id] = member;
      stepped = true;
      // One move can free or crowd other cells, so the pass ends here and the next starts again
      // from the first ally.
      break;
    }
    if (!stepped) break;
  }
  return moved;
}

}  // namespace

std::vector<std::shared_ptr<unit::unit_t>> registry_member_list(system_t& system) {
  std::vector<std::shared_ptr<unit::unit_t>> members;
  collect_live_unit_refs(system, members);
  return members;
}

// Each way out answers whether there were targets, so a dash that is refused or blocked does not
// change the answer. The user is moved at once, unlike in `walk_t`, which only leaves a plan.
bool dash_t::before_compute(const snapshot_list_t& targets) {
  const bool has_targets = !targets.empty();
  if (system == nullptr || user == nullptr || !user->unit) return has_targets;
  unit::unit_t& unit = *user->unit;
  if (is_hug_bound(unit)) {
    log_hug_bound(*act, unit, record->id());
    return has_targets;
  }
  const std::int32_t count = record->field<std::int32_t>(0x20);
  horizontal_t<int> step = facing_cell_offset(unit.dir);
  // A negative count dashes backwards; the unit's direction is left as it is.
  if (count < 0) step = {-step.x, -step.y};
  // Widened before the sign is dropped, since the magnitude of the lowest 32-bit value does not
  // fit in 32 bits.
  const std::int64_t steps = std::llabs(std::int64_t{count});
  const horizontal_t<int> start = area_origin(unit);
  const std::int32_t width = unit.area().right - unit.area().left;
  const std::int32_t height = unit.area().bottom - unit.area().top;

  horizontal_t<int> position = start;
  for (std::int64_t i = 0; i < steps; ++i) {
    const horizontal_t<int> next{position.x + step.x, position.y + step.y};
    // The dash stops short of the target area or at the first refused cell. From x 2 with count 5
    // and a target area starting at x 6, it passes 3, 4 and 5 and ends there.
    if (area_covers(act->target_area, next) || !place_test(unit, stride_enter_mode, next)) break;
    position = next;
    // Records the unit's full footprint at each cell entered; the starting cell is not among them.
    system->passed_areas.push_back({position.x, position.y, position.x + width, position.y + height, 0});
  }

  if (position != start) {
    move_area_to(unit, position);
    // The action's own copy of the area has to follow the move, since `note_dash_move` starts the
    // user's entry from it.
    act->user_area = unit.area();
    if (record->field<std::int32_t>(0x24) != 0) push_dash_actor(*act, unit, is_player_sided(unit));
    relocate_unit_in_act(*act, unit, stratum::grid_point_to_float(position));
  }

  // This also runs when the user could not move at all. It must come after the move, because
  // crowding is judged against the player's final cell.
  if (is_player_sided(unit)) {
    for (const auto& [id, ally] : step_allies_back(*system, *act, unit, step)) push_dash_actor(*act, *ally, false);
  }
  return has_targets;
}

// Works out how far the user can go and stores it as a plan. Two distances are compared: the free
// walk without help, and a trial in which units in the way change places with the user. The trial
// really moves units on the grid, so the party's cells are noted first and put back afterwards.
// True is answered only when a plan was stored.
bool walk_t::before_compute(const snapshot_list_t&) {
  if (system == nullptr || user == nullptr || !user->unit) return false;
  unit::unit_t& unit = *user->unit;
  if (is_hug_bound(unit)) {
    log_hug_bound(*act, unit, record->id());
    return false;
  }
  const horizontal_t<int> start = area_origin(unit);
  const horizontal_t<int> step = facing_cell_offset(unit.dir);
  const std::int32_t count = record->field<std::int32_t>(0x20);

  // How far the user gets on its own, short of the allies standing at the end.
  horizontal_t<int> end = start;
  // A count of zero or less takes no step here or in the trial, so the method ends without a plan.
  for (std::int32_t i = 0; i < count && place_test(unit, stride_enter_mode, {end.x + step.x, end.y + step.y}); ++i) {
    end = {end.x + step.x, end.y + step.y};
  }
  // Used to draw the end back while a unit is found standing on it: if the walk reaches x 4 but
  // units stand on 4 and 3, the end becomes 2.
  const auto member_on = [&](const horizontal_t<int> cell) {
    return find_unit_by(*system, [&](unit::unit_t& member) -> std::shared_ptr<unit::unit_t> {
      return area_covers(member.area(), cell) ? system->unit_by_id(member.id) : nullptr;
    });
  };
  while (end != start && member_on(end)) end = {end.x - step.x, end.y - step.y};

  walk_bookkeeping_t notes;  // the party's cells before the trial, and the allies it moved aside
  for (const auto& [id, member] : system->units) {
    // A user with a nonzero party byte is noted as well, so it too returns to its starting cell
    // after the trial.
    if (member && party_byte(*member) != 0) notes.note_ally_cell(member, area_origin(*member));
  }

  // The trial walk: a living ally in the way takes the user's cell.
  for (std::int32_t i = 0; i < count; ++i) {
    const horizontal_t<int> here = area_origin(unit);
    const horizontal_t<int> next{here.x + step.x, here.y + step.y};
    if (place_test(unit, stride_enter_mode, next)) {
      move_area_to(unit, next);
      continue;
    }
    const std::shared_ptr<unit::unit_t> ally =
        find_unit_by(*system, [&](unit::unit_t& member) -> std::shared_ptr<unit::unit_t> {
          if (&member == &unit || member.hp_raw() < 1.0 || !area_covers(member.area(), next)) return nullptr;
          return system->unit_by_id(member.id);
        });
    if (!ally) break;
    const horizontal_t<int> ally_cell = area_origin(*ally);
    // The ally must leave first, because the user's next cell is tested again right after and
    // would still be taken otherwise. With the user on x 2 and the ally on 3, the ally goes to 2
    // and the user then to 3.
    move_area_to(*ally, here);
    if (!place_test(unit, stride_enter_mode, next)) {
      // The cell is refused even without the ally, so the ally goes back and the trial ends at the
      // last cell reached.
      move_area_to(*ally, ally_cell);
      break;
    }
    move_area_to(unit, next);
  }

  // The trial counts only if it gets strictly further; on a tie the free walk stands and no ally
  // is listed as displaced.
  if (cell_distance(start, area_origin(unit)) > cell_distance(start, end)) {
    // The reached cell must be taken over now, before the loop below moves the party back.
    end = area_origin(unit);
    const std::shared_ptr<unit::unit_t> player = system->player();
    for (const auto& [member, cell] : notes.ally_cells) {
      const horizontal_t<int> now = area_origin(*member);
      // Lists only members whose cell differs from the noted one, with the cell where the trial
      // left them. The player is left out.
      if (now != cell && member != player) notes.note_displaced_cell(static_cast<gameid::UNIT_ID>(member->id), now);
    }
  }
  // A user outside the party keeps the cell its trial walk reached.
  for (const auto& [member, cell] : notes.ally_cells) move_area_to(*member, cell);

  if (end == start) return false;
  auto plan = std::make_unique<follow_up_t>();
  // The plan holds the start and the number of cells; the direction is not stored in it here.
  plan->steps = cell_distance(start, end);
  plan->flag = 1;
  plan->x = start.x;
  plan->y = start.y;
  for (const auto& [id, cell] : notes.displaced_cells) {
    plan->unit_positions.emplace(static_cast<std::int32_t>(id), cell);
  }
  // Replaces whatever plan the user had. On the ways out above, an older plan stays untouched.
  user->walk_plan = std::move(plan);
  return true;
}

// The user must fill a single cell, but the target may be larger; `swap_cells` works out the
// places for that case.
bool can_swap(unit::unit_t& user, unit::unit_t& target) {
  if (&user == &target || is_neutral_unit(target) || is_hug_bound(user) || is_hug_bound(target)) return false;
  if (!is_adjacent_rect(user.area(), target.area())) return false;
  return user.size == 1;
}

// Finds where both units would stand and whether both places are allowed. Both are back on their
// own cells on return, so `judge_swap` can ask without carrying out a swap.
swap_plan_t swap_cells(unit::unit_t& user, unit::unit_t& target) {
  const horizontal_t<int> own = area_origin(user);
  const h_rect_t<int> area = target.area();
  // Solves one axis, giving the user's and then the target's coordinate. A target one cell wide
  // simply trades places. For a target on 3 to 4, a user at 2 goes to 4 and the target starts at
  // 2, covering 2 to 3; a user at 5 goes to 3 and the target starts at 4, covering 4 to 5. A user
  // within the span keeps its coordinate, and so does the target.
  const auto axis = [](const std::int32_t u, const std::int32_t first, const std::int32_t last) {
    if (first == last) return std::pair{first, u};
    if (u < first) return std::pair{last, u};
    if (u > last) return std::pair{first, first + 1};
    return std::pair{u, first};
  };
  const auto [user_x, target_x] = axis(own.x, area.left, area.right - 1);
  const auto [user_y, target_y] = axis(own.y, area.top, area.bottom - 1);
  swap_plan_t plan{{target_x, target_y}, {user_x, user_y}, false};

  system_t* const system = user.system;
  // `possible` is still false here, so a unit without a system or record cannot swap.
  if (system == nullptr || user.info == nullptr || target.info == nullptr) return plan;
  const horizontal_t<int> target_origin = area_origin(target);
  // Both are lifted before either test, since the new places may overlap the cells the two hold
  // now.
  move_area_to(user, swap_lift_cell);
  move_area_to(target, swap_lift_cell);
  plan.possible =
      placeable_for_record(*system, user.info->id(), user.size, plan.user_cell.x, plan.user_cell.y) &&
      placeable_for_record(*system, target.info->id(), target.size, plan.target_cell.x, plan.target_cell.y);
  // Reached whatever the tests answered, so a refused swap leaves the grid as it was too.
  move_area_to(user, own);
  move_area_to(target, target_origin);
  return plan;
}

bool swap_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (system == nullptr || user == nullptr || !user->unit) return false;
  unit::unit_t& mover = *user->unit;
  unit::unit_t& other = *target.unit;
  if (!can_swap(mover, other) || target.evaded) return false;
  const swap_plan_t plan = swap_cells(mover, other);
  if (!plan.possible) return false;

  std::int32_t facing = mover.dir;
  // Must be worked out before anything moves, because it points from the user's present centre to
  // the target's. With a nonzero field the user keeps its direction.
  if (record->field<std::int32_t>(0x20) == 0) {
    const stratum::grid_fpoint from = stratum::grid_rect_center(mover.area());
    const stratum::grid_fpoint to = stratum::grid_rect_center(other.area());
    facing = stratum::direction8_from_vector(to.x - from.x, to.y - from.y);
  }

  if (plan.user_cell != area_origin(mover)) {
    move_area_to(mover, plan.user_cell);
    // Set before the dash order is made, since the order copies the unit's direction.
    mover.dir = facing;
    act->user.facing = facing;
    act->user_area = mover.area();
    if (record->field<std::int32_t>(0x24) != 0) push_dash_actor(*act, mover, is_player_sided(mover));
    relocate_unit_in_act(*act, mover, stratum::grid_point_to_float(plan.user_cell));
  }

  if (plan.target_cell != area_origin(other)) {
    // A hug holding the target is ended before the target is moved away from its holder.
    if (const std::shared_ptr<unit::hug_t> by = other.lock_held_by()) {
      const std::shared_ptr<unit::unit_t> partner = by->holder.lock();
      end_partner_hug(*act, partner.get(), 0);
    }
    move_area_to(other, plan.target_cell);
    // The target is turned opposite to `facing`: 2 gives 6, and 6 gives 10 % 8 = 2. Adding 8 and
    // reducing again keeps a negative direction within 0 to 7: -5 gives -1 and then 7.
    const std::int32_t turned = ((facing + 4) % 8 + 8) % 8;
    other.dir = turned;
    subject.turn_to = turned;
    // Taken after the move; `note_dash_move` reads this area as the starting point if the unit
    // moves again within the action.
    subject.area_after = other.area();
  }
  return true;
}

// Answers 0 when the swap could be carried out and 2 when not. The cheap conditions come first, so
// the grid is touched only for pairs that may swap at all.
std::int32_t judge_swap(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  return can_swap(user, candidate) && swap_cells(user, candidate).possible ? 0 : 2;
}

bool retreat_t::before_compute(const snapshot_list_t&) {
  // Only a result still at -1 is written, so one that was already set is kept.
  if (data::latest_result().result == -1) {
    data::lazy_change(data::game_tables().latest_result).result = retreat_result_code;
  }
  auto token = std::make_shared<std::int32_t>(0);
  // The list gets a copy of the shared pointer before it is moved into the order below, so both
  // own the same token and it lives until the last of them lets go.
  if (system != nullptr) system->retreat_tokens.push_back(token);
  auto held = std::make_unique<act::discard_object_t<7>>();
  held->held = std::move(token);
  act->suborders.push_back(std::move(held));
  return true;
}

}  // namespace tovrane::battle::logic
