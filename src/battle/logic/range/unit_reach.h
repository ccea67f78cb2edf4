// How far, in cells, a unit's skills reach: the bound of the action choice's search.
#pragma once

#include <cstdint>
#include <span>

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// Configuration entry 185 (20) for a long-reach unit; entry 183 (10) as soon as a skill names
// a special area range; otherwise the largest |dx| or |dy| of the skills' ranges (all facings,
// each in the unit's mode for the skill), at least entry 182 (3); an extended-reach unit adds
// entry 184 (2). Skills the skill table lacks, the unit's own reach 0x22FFFFFF and, for a foe,
// skills without the foe-usable flag are left out.
std::int32_t unit_reach(const unit::unit_t& unit, std::span<const std::int32_t> skill_ids);

}  // namespace tovrane::battle::logic
