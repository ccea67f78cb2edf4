// The skill and facing with which a unit answers an action, and the unit tests it needs.
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

struct reaction_facing_t {
  const info::skillinf_t* skill = nullptr;  // null: no answer
  std::int32_t facing = 0;                  // 0..7
};

// The unit's current record is inert (byte 0x46 bit 0x02) and its base record does not keep it
// at 1 HP (byte 0x45 bit 0x40).
bool is_inert(const unit::unit_t& unit);
// The blind flag of the unit's view pair.
bool view_is_blind(unit::unit_t& unit);

// The skill and the facing from which it reaches the target: none for a fallen actor or target,
// an inert actor or a skill its kind-25 passives forbid (the last two unless forced). A skill the
// actor uses on itself (byte 0x54 bit 0x10) or that reaches from its facing keeps the facing;
// otherwise a seeing actor tries the facings 1, 2 and 3 steps away, clockwise first. The actor's
// facing itself is not changed.
reaction_facing_t choose_reaction_facing(unit::unit_t& actor, const unit::unit_t& target,
                                         const info::skillinf_t* skill, bool forced);

}  // namespace tovrane::battle::logic
