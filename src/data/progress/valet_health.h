// A valet's HP: the stored HP kept in the status store between battles (absent = full health,
// alive at 1.0 or more) and the maximum HP of its unit at its level.
#pragma once

#include <cstdint>

#include "data/info/unit_records.h"

namespace tovrane::data {

// 0.0 for id 0; the largest finite double when there is no status store or no entry. Creates
// nothing.
double valet_stored_hp(std::int32_t id);
// Stores the HP in the valet's entry (made when missing); the store and the entry go stale.
// False only for id 0.
bool set_valet_stored_hp(std::int32_t id, double hp);

// The unit's first stat (HP) at the level by its growth, at least 1.0; levels above 0x7FFF count
// as 0x7FFF.
double level_stats(const info::unitinf_t& master, std::int32_t level);
// The HP of the valet's unit at the valet's level, or at the unit's default level when the
// valet is not in the table; 1.0 for a unit without a master record.
double valet_max_hp(std::int32_t id);

}  // namespace tovrane::data
