/*
 * Answers whether a unit counts for an actor and lies in its reach, and searches the battle's unit
 * map for the first unit that passes such a test. The yes-or-no tests pair is_meddling_unit with
 * can_reach_rect and differ in where their cells come from. The finders hand a predicate to
 * first_unit_passing, and those that need cells use a list made before the walk, so one area
 * serves the whole search. Two go their own way: seen_unit_at looks at rectangle and radius alone,
 * and find_unit_in_relation judges sides by facing_relation_matches.
 */
#include "battle/logic/meddling/unit_finders.h"

#include "battle/logic/meddling/relation.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"

namespace tovrane::battle::logic {
namespace {

// Right and bottom are exclusive: a rectangle with left 2 and right 4 holds x 2 and 3 but not 4.
bool holds_point(const h_rect_t<int>& rect, const horizontal_t<int> at) {
  return rect.left <= at.x && at.x < rect.right && rect.top <= at.y && at.y < rect.bottom;
}

// The attack skill's range mode for the actor (0 without an attack skill record).
std::int32_t attack_range_mode(unit::unit_t& actor) {
  const unit::attack_record_t& attack = actor.refresh_passive_flag();
  return attack.skill_record != nullptr ? skill_range_mode(actor, attack.skill_record) : 0;
}

// The first unit of the actor's battle, in unit-map order, that passes.
template <class Passes>
found_unit_t first_unit_passing(const unit::unit_t& actor, const Passes& passes) {
  // An actor outside a battle finds nothing.
  if (actor.system == nullptr) return nullptr;
  for (const auto& [id, unit] : actor.system->units) {
    if (unit != nullptr && passes(*unit)) return unit;
  }
  return nullptr;
}

// A radius that is not enabled passes every unit, whatever its r.
bool radius_passes(const unit::unit_t& actor, const unit::unit_t& unit, const search_radius_t radius,
                   const bool hug) {
  return !radius.enabled || within_search_radius(actor, unit, radius.r, hug);
}

// The rectangle `find_target_at` tests: in mode 1 a held unit's displayed hug area.
h_rect_t<int> rect_for_point_search(const unit::unit_t& unit, const std::int32_t mode) {
  if (mode == 1) {
    // Once the hold has gone, the unit's own rectangle is used even in mode 1.
    if (const auto hold = unit.lock_held_by()) return unit::held_area(*hold);
  }
  return unit.area();
}

}  // namespace

bool within_search_radius(const unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t r,
                          const bool hug) {
  const unit::unit_t* tested = &unit;
  // Declared outside the block so that the holder stays alive until the overlap test below, which
  // reads it through the raw pointer `tested`.
  std::shared_ptr<unit::unit_t> holder;
  if (hug && actor.hold != nullptr) {
    if (const auto hold = unit.lock_held_by()) {
      holder = hold->holder.lock();
      // If the holder is already gone, the held unit's own rectangle is still the one tested.
      if (holder != nullptr) tested = holder.get();
    }
  }
  return rect_overlaps_grown(actor.area(), r, tested->area());
}

bool in_cells_test(const unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t relation,
                   const bool line_check, const meddling_area_t& area) {
  return is_meddling_unit(actor, unit, relation) && can_reach_rect(actor, unit.area(), line_check, area);
}

bool in_range_test(unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t relation,
                   const bool line_check, const std::int32_t mode, const std::int32_t range_id) {
  if (!is_meddling_unit(actor, unit, relation)) return false;
  // No passive counts are passed here, and the facing is the actor's present one.
  const meddling_area_t area = sorted_meddling_area(range_cells_for(actor, range_id, nullptr, mode, actor.dir));
  return can_reach_rect(actor, unit.area(), line_check, area);
}

bool in_reach_test(unit::unit_t& actor, const unit::unit_t& unit, const info::skillinf_t& skill,
                   const std::int32_t facing) {
  if (!is_meddling_unit(actor, unit, skill_relation(skill))) return false;
  // Two skills can be involved: relation and line check come from `skill`, while the range mode
  // comes from the actor's own attack record.
  const meddling_area_t area = sorted_meddling_area(reach_cells_for_facing(actor, attack_range_mode(actor), facing));
  return can_reach_rect(actor, unit.area(), skill_line_check(skill), area);
}

bool foe_in_reach_test(unit::unit_t& actor, const unit::unit_t& unit) {
  if (!is_meddling_unit(actor, unit, relation_kind::foes_or_neutral)) return false;
  // The reach is worked out anew on each call, after the relation test; to search many units,
  // find_foe_in_reach computes it once.
  return can_reach_rect(actor, unit.area(), true, sorted_meddling_area(default_action_reach_cells(actor)));
}

bool in_own_reach_test(unit::unit_t& actor, const unit::unit_t& unit, const info::skillinf_t& skill) {
  if (!is_meddling_unit(actor, unit, skill_relation(skill))) return false;
  const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(actor));
  return can_reach_rect(actor, unit.area(), skill_line_check(skill), area);
}

found_unit_t find_target_in_cells(const unit::unit_t& actor, const std::int32_t relation, const bool line_check,
                                  const meddling_area_t& area, const search_radius_t radius,
                                  const std::int32_t hug_mode) {
  // The predicate runs from the relation test to the reach test to the radius, and stops at the
  // first that fails.
  return first_unit_passing(actor, [&](const unit::unit_t& unit) {
    return in_cells_test(actor, unit, relation, line_check, area) && radius_passes(actor, unit, radius, hug_mode == 1);
  });
}

found_unit_t find_foe_in_reach(unit::unit_t& actor) {
  const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(actor));
  // Relation 5 leaves neutral units out, whereas foe_in_reach_test uses relation 2 and lets them
  // count.
  return find_target_in_cells(actor, relation_kind::foes, true, area);
}

found_unit_t find_attackable_in_reach(unit::unit_t& actor, const search_radius_t radius) {
  const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(actor));
  // The last argument turns the hug option on, so while the actor holds a unit, a held candidate
  // is measured by its holder's rectangle.
  return find_target_in_cells(actor, relation_kind::attackable, true, area, radius, 1);
}

found_unit_t find_target_in_reach(unit::unit_t& actor, const std::int32_t relation, const std::int32_t facing,
                                  const search_radius_t radius) {
  const meddling_area_t area = sorted_meddling_area(reach_cells_for_facing(actor, attack_range_mode(actor), facing));
  return find_target_in_cells(actor, relation, true, area, radius, 1);
}

found_unit_t find_target_at(const unit::unit_t& actor, const horizontal_t<int> point, const std::int32_t relation,
                            const bool line_check, const meddling_area_t& area, const std::int32_t mode,
                            const search_radius_t radius) {
  return first_unit_passing(actor, [&](const unit::unit_t& unit) {
    // Mode 1 changes the point test alone. The reach and radius tests still use the unit's own
    // area, so a held unit can be picked at its displayed place yet fail on where its own
    // rectangle lies.
    return holds_point(rect_for_point_search(unit, mode), point) &&
           in_cells_test(actor, unit, relation, line_check, area) && radius_passes(actor, unit, radius, false);
  });
}

seen_unit_t seen_unit_at(const unit::unit_t& viewer, const horizontal_t<int> cell, const unit::sight_t& view) {
  seen_unit_t seen;
  // No relation, line check or treatment scope is consulted here, and the viewer itself is not
  // skipped.
  seen.unit = first_unit_passing(viewer, [&](const unit::unit_t& unit) {
    const h_rect_t<int> area = rect_for_point_search(unit, 1);
    if (!holds_point(area, cell) || !radius_passes(viewer, unit, {view.range, view.whole_floor}, false)) return false;
    // Written for the passing unit alone, so the area stays zeroed when no unit is found.
    seen.area = area;
    return true;
  });
  return seen;
}

found_unit_t find_target_at_by_range(unit::unit_t& actor, const horizontal_t<int> point,
                                     const std::int32_t relation, const bool line_check,
                                     const std::int32_t range_mode, const std::int32_t range_id,
                                     const std::int32_t mode, const search_radius_t radius) {
  // `range_mode` shapes the cells, while `mode` chooses the rectangle the point is tested against.
  const meddling_area_t area = sorted_meddling_area(range_cells_for(actor, range_id, nullptr, range_mode, actor.dir));
  return find_target_at(actor, point, relation, line_check, area, mode, radius);
}

bool facing_relation_matches(const unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t relation,
                             const bool flag) {
  const bool actor_party = party_byte(actor) != 0;
  const bool actor_enemy = enemy_byte(actor) != 0;
  const bool unit_party = party_byte(unit) != 0;
  const bool unit_enemy = enemy_byte(unit) != 0;
  // A unit with neither side byte is on neither the same nor the opposite side, so without the
  // flag kinds 3 and 6 are the ones it can match.
  const bool same = (actor_party && unit_party) || (actor_enemy && unit_enemy);
  const bool opposite = (actor_party && unit_enemy) || (actor_enemy && unit_party);
  // The flag takes the part that neutrality plays in relation_matches, except in kind 8, which
  // ignores it. For a party actor, an enemy unit and a set flag, kinds 2, 3, 4 and 7 match, 5 and
  // 6 do not, and 8 depends on whether the unit is an object.
  switch (relation) {
    case 1: return same && !flag && !unit.is_held();
    case 2: return opposite || flag;
    case 3: return true;
    case 4: return same || flag;
    case 5: return opposite && !flag;
    case 6: return !flag;
    case 7: return flag;
    case 8: return opposite && !unit.is_object();
    default: return false;
  }
}

range_cell_list facing_range_cells(unit::unit_t& unit, const std::int32_t direction) {
  return reach_cells_for_facing(unit, attack_range_mode(unit), direction);
}

found_unit_t find_unit_in_relation(unit::unit_t& actor, const std::int32_t direction, const std::int32_t relation,
                                   const bool flag) {
  const range_cell_list cells = facing_range_cells(actor, direction);
  // With no cells in front, no unit could pass, so the walk is skipped.
  if (cells.empty()) return nullptr;
  return first_unit_passing(actor, [&](const unit::unit_t& unit) {
    // The actor is told apart by address, not by id.
    if (&unit == &actor || !facing_relation_matches(actor, unit, relation, flag)) return false;
    const h_rect_t<int> rect = unit.area();
    // One shared cell is enough; there is no line check on the way to it.
    for (const horizontal_t<int>& cell : cells) {
      if (holds_point(rect, cell)) return true;
    }
    return false;
  });
}

}  // namespace tovrane::battle::logic
