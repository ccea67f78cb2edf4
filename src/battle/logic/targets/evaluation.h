// The target evaluation: for one acting unit, one skill record and one facing, the cells the
// action covers (its area), where it is aimed and which units each candidate aim would hit. The
// action resolver, the action choice of computer-controlled units and the range overlays of the
// battle menus ask it; it reads units, the floor and master data and changes nothing but the
// global xorshift128 generator, which breaks ties between equally near aim cells.
#pragma once

#include <cstdint>

#include "battle/logic/draws/draws.h"
#include "battle/logic/targets/target_area.h"
#include "data/info/skill_records.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Special range and target kinds (other ids are range-table entries).
namespace target_kind {
inline constexpr std::int32_t every_open_cell = 0x220000F0;     // range: the open floor; target: the whole area
inline constexpr std::int32_t every_unit = 0x220000F1;          // target: every unit of the area
inline constexpr std::int32_t aimed_units = 0x220000F2;         // target: the units on the chosen aim
inline constexpr std::int32_t open_cells_but_own = 0x220000F5;  // range: the open floor less the actor's cells
inline constexpr std::int32_t random_cell = 0x220000F6;         // target: one random cell of the area
inline constexpr std::int32_t random_side_cell = 0x220000F7;    // target: one random cell, sided units first
inline constexpr std::int32_t chain_cells = 0x220000F8;         // range: the party chain's cells
inline constexpr std::int32_t around_chain = 0x220000F9;        // target: around the party chain
inline constexpr std::int32_t player_and_chain = 0x220000FA;    // range: the player's and the chain's cells
inline constexpr std::int32_t marked_cells = 0x220000FB;        // range: the floor state's cell set
inline constexpr std::int32_t chain_units = 0x220000FC;         // range: the chain's living units
inline constexpr std::int32_t floor_objects = 0x220000FD;       // range and target: by floor objects
inline constexpr std::int32_t own_reach = 0x22FFFFFF;           // range: the actor's own reach
}  // namespace target_kind

// What the range table is asked with: a kind, the actor's status collection (for ranges that
// grow with passives) and whether the shape keeps facing mode 0.
struct range_request_t {
  std::int32_t kind = 0;
  data::passive_counts_t status;
  bool fixed_facing = false;
};

// The target kind and the generator its random picks draw from.
using target_spec_t = skill_rng_t;

// One evaluation's answer. Records own their lists and move when the vector grows.
struct evaluation_t {
  target_area_list records;  // the candidate aims
  area_cell_list area;       // the covered cells, in row order (one cell where an aim rule says so)
  bool aims_unit = false;      // the range aims at its nearest unit
  bool aims_line_end = false;  // the range aims at the last open cell of a line
  bool facing_free = false;    // the area does not turn with the facing

  void clear() { *this = evaluation_t{}; }
};

// The full form. A range override of non-zero kind replaces the skill's range; `line_check` is
// the reach test's line rule; `aim_anyway` makes a candidate even when no unit is hit;
// `indiscriminate` collects units of every side; `reach_filter` keeps, for the whole-area target
// kinds with the line check, only cells the actor reaches.
evaluation_t evaluate_targets(const info::skillinf_t& skill, const range_request_t& range_override, bool line_check,
                              unit::unit_t& actor, std::int32_t facing, bool aim_anyway, bool indiscriminate,
                              bool reach_filter, const target_spec_t& target);
// No override, the skill's own line check, no reach filter (the action choice's form).
evaluation_t evaluate_targets_at(const info::skillinf_t& skill, const target_spec_t& target, unit::unit_t& actor,
                                 std::int32_t facing, bool aim_anyway, bool indiscriminate);
// No override, the skill's line check, aim anyway and reach filter on, the skill's own target
// spec (the menus' and the action classes' form).
evaluation_t evaluate_skill_targets(const info::skillinf_t& skill, unit::unit_t& actor, std::int32_t facing);

// The target kind the short forms evaluate a skill with: its own, with the random and
// floor-object kinds (and no kind) read as the whole-area kind.
std::int32_t evaluated_target_kind(const info::skillinf_t& skill);

}  // namespace tovrane::battle::logic
