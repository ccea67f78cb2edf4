// The cells a unit standing on the floor really reaches with a range: the offsets moved to the
// unit, then, for ranges cut by the floor, the walls beside the unit, the void cells or the
// cells beyond the first blocked straight step, the cells outside the unit's room, and the
// cells not connected to the unit. The wrappers look the range up for a unit: a range id, the
// unit's own attack skill for a facing, or that attack's reach over every facing.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "battle/logic/range/range_types.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
}
namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::battle::logic {

using range_cell_list = std::vector<horizontal_t<int>>;

// The cells of the offsets for a unit on the rectangle (its top-left cell the origin) of the
// floor (null: every cell reads as a void wall). `partner_cell` is added when given. With flag
// bit 9 or 11 the list is cut as the range's flags say, and comes sorted by distance from the
// rectangle's centre (bit 10 in a passage and bit 8 leave it in row order). `first_cell_rule` 1
// keeps a first cell inside the rectangle through the straight-step cut and the connection flood.
range_cell_list range_cells_on_floor(const offset_list& offsets, const rangeinf_t* entry,
                                     const stratum::floor_t* floor, const h_rect_t<int>& rect,
                                     std::optional<horizontal_t<int>> partner_cell, std::int32_t first_cell_rule);

// The same for a unit of the battle: with the first-cell rule 1, the partner rule 1 and `linked`,
// the cell of the unit's linked unit is added.
range_cell_list range_cells(const offset_list& offsets, const rangeinf_t* entry, const system_t* battle,
                            const unit::unit_t& unit, const h_rect_t<int>& rect, bool linked,
                            std::int32_t first_cell_rule, std::int32_t partner_rule);

// The range of the id (with the user's passives) for the unit's size, in the mode and facing,
// from where the unit stands.
range_cell_list range_cells_for(unit::unit_t& unit, std::int32_t range_id, const data::passive_counts_t* passives,
                                std::int32_t mode, std::int32_t facing, std::int32_t first_cell_rule = 0,
                                std::int32_t partner_rule = 0);
// The cells an effect aimed at a range covers: the offsets of the id (no passives) for a user
// of the size in the direction (8 and above: the facing-free shape), in row order without
// repeats, laid around the origin's top-left cell; when `object_kinds` names any, only the
// cells on which a floor object of one of those kinds lies (null battle: none of them).
range_cell_list effect_range_cells(system_t* battle, std::int32_t range_id, std::int32_t size,
                                   std::int32_t direction, const h_rect_t<int>& origin,
                                   const std::set<std::int32_t>& object_kinds);
// The range of the unit's attack skill (with its collected passives) in the mode and facing.
range_cell_list reach_cells_for_facing(unit::unit_t& unit, std::int32_t mode, std::int32_t facing,
                                       std::int32_t first_cell_rule = 0, std::int32_t partner_rule = 0);
// The range of the unit's attack skill over every facing, in the mode of the skill (mode 0 when
// the unit has no attack skill record).
range_cell_list default_action_reach_cells(unit::unit_t& unit, std::int32_t first_cell_rule = 0,
                                           std::int32_t partner_rule = 0);

}  // namespace tovrane::battle::logic
