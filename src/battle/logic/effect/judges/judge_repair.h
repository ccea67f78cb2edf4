// Whether a computer-controlled unit's recovery is worth using on a candidate.
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The fill ratio of the value the row restores (its int32 at 0x24: 10 the user's HP, 23 the
// candidate's, 11/12 and 24/25 the player's MP and TP) must be at most battle configuration 34
// (0.9); a recovery the recipient's passive 45 would turn around is refused; then a chance p
// from configuration 35-37 (the emptier the value, the likelier) drawn from the user's
// controller's judge generator, made on first use as the user's own generator 3 steps on.
bool repair_is_worthwhile(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row);

// The usability judge of effect type 3: 0 worth using, 2 pointless.
std::int32_t judge_repair(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);

}  // namespace tovrane::battle::logic
