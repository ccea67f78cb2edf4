// The convenience tests of the meddling check (does a unit count for the actor and lie on an
// area or within the actor's reach) and the unit finders built on them, which walk the battle's
// unit map in its order and answer the first unit that passes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/range/range_cells.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// The skill's relation kind (byte 84 bits 4-5) and its line check (byte 84 bit 6).
inline std::int32_t skill_relation(const info::skillinf_t& skill) { return (skill.skill_flags5() >> 4) & 0x03; }
inline bool skill_line_check(const info::skillinf_t& skill) { return (skill.skill_flags5() & 0x40u) != 0; }

// A radius around the actor the unit must also lie within (not enabled: no radius test).
struct search_radius_t {
  std::int32_t r = 0;
  bool enabled = false;
};

// The unit's rectangle lies within max(r, 0) cells of the actor's. With `hug`, when the actor
// holds a unit and the tested unit is held, the rectangle of its holder is tested instead.
bool within_search_radius(const unit::unit_t& actor, const unit::unit_t& unit, std::int32_t r, bool hug);

bool in_cells_test(const unit::unit_t& actor, const unit::unit_t& unit, std::int32_t relation, bool line_check,
                   const meddling_area_t& area);
// The cells of the range at the actor's facing, in the mode, where the actor stands.
bool in_range_test(unit::unit_t& actor, const unit::unit_t& unit, std::int32_t relation, bool line_check,
                   std::int32_t mode, std::int32_t range_id);
// The actor's attack reach toward the facing, with the skill's relation and line check.
bool in_reach_test(unit::unit_t& actor, const unit::unit_t& unit, const info::skillinf_t& skill,
                   std::int32_t facing);
// A foe (relation 2) within the actor's attack reach over every facing, line check on.
bool foe_in_reach_test(unit::unit_t& actor, const unit::unit_t& unit);
// The skill's relation and line check over the actor's attack reach over every facing.
bool in_own_reach_test(unit::unit_t& actor, const unit::unit_t& unit, const info::skillinf_t& skill);

using found_unit_t = std::shared_ptr<unit::unit_t>;

// `hug_mode` 1 takes the hug option of the radius test.
found_unit_t find_target_in_cells(const unit::unit_t& actor, std::int32_t relation, bool line_check,
                                  const meddling_area_t& area, search_radius_t radius = {},
                                  std::int32_t hug_mode = 0);
found_unit_t find_foe_in_reach(unit::unit_t& actor);
found_unit_t find_attackable_in_reach(unit::unit_t& actor, search_radius_t radius);
found_unit_t find_target_in_reach(unit::unit_t& actor, std::int32_t relation, std::int32_t facing,
                                  search_radius_t radius);
// The unit whose rectangle holds the point (in mode 1 a held unit's displayed hug area).
found_unit_t find_target_at(const unit::unit_t& actor, horizontal_t<int> point, std::int32_t relation,
                            bool line_check, const meddling_area_t& area, std::int32_t mode,
                            search_radius_t radius = {});
// The unit the viewer is shown at the cell: the first unit, in unit-map order, whose rectangle
// holds the cell (a held unit's displayed hold area while the hold lives); with a sightless view
// only a unit within the view's range of the viewer. `area` is the rectangle that held the cell.
struct seen_unit_t {
  found_unit_t unit;
  h_rect_t<int> area{};
};
seen_unit_t seen_unit_at(const unit::unit_t& viewer, horizontal_t<int> cell, const unit::sight_t& view);
found_unit_t find_target_at_by_range(unit::unit_t& actor, horizontal_t<int> point, std::int32_t relation,
                                     bool line_check, std::int32_t range_mode, std::int32_t range_id,
                                     std::int32_t mode, search_radius_t radius = {});

// The relation kinds of the turn operations' search in front of a unit, between the acting unit
// and a unit B, with the caller's flag f (the actor holds a unit while no hold on it lives).
// Sides are the two side bytes: the same side when both have the party byte or both the enemy
// byte, the opposite side when one has the party byte and the other the enemy byte. Kinds: 0
// never; 1 same side, not f, B not held; 2 opposite side or f; 3 always; 4 same side or f; 5
// opposite side and not f; 6 not f; 7 f; 8 opposite side and B not an object; others never.
bool facing_relation_matches(const unit::unit_t& actor, const unit::unit_t& unit, std::int32_t relation, bool flag);
// The cells in front of the unit toward the direction: its attack skill's range at that facing.
range_cell_list facing_range_cells(unit::unit_t& unit, std::int32_t direction);
// The first unit other than the actor, in unit-map order, whose rectangle holds one of the cells
// in front of the actor toward the direction and that stands in the relation with it.
found_unit_t find_unit_in_relation(unit::unit_t& actor, std::int32_t direction, std::int32_t relation, bool flag);

}  // namespace tovrane::battle::logic
