// The answers the battle logic's services give the data bridge's range overlays: the targets of
// the player's attack or of a skill, the reach of a throw, the view test and the attack's cells,
// in the bridge's records (cells and reached units per candidate).
#pragma once

#include <cstdint>

#include "battle/system/services.h"

namespace tovrane::battle::logic {

// The candidates of the query's attack (the attack's reach as the range, its kind-86 entries as
// the status collection) or skill, aim anyway and the reach filter on; `single` when the area
// does not turn with the facing.
target_evaluation_t answer_target_query(unit::unit_t& unit, const target_query_t& query);
// The candidates of the thrown effect at the facing (none without an effect).
target_evaluation_t answer_throw_reach(unit::unit_t& unit, std::int32_t facing, const info::skillinf_t* effect);
// Whether the target lies in the unit's view from the room with the sight.
bool answer_is_in_view(unit::unit_t& unit, std::int32_t room, std::int32_t sight_value, bool sight_flag,
                       const unit::unit_t& target);
// The cells the unit's attack reaches toward the facing, with the kind-86 entries given.
cell_list answer_attack_range_cells(unit::unit_t& unit, std::int32_t facing, const data::passive_counts_t& kind86);

}  // namespace tovrane::battle::logic
