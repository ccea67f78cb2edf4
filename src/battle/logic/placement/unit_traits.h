// What the range and placement rules read of a unit: its side bytes, its link (the unit that
// holds it) and link record (the carrier that places it), the hidden test, and the flags of its
// master record that the placement and reach rules name.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/unit_sides.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

inline bool is_valet(const unit::unit_t& unit) { return (party_byte(unit) & 0x02u) != 0; }

// The unit's link: the unit whose live hold holds it (null when none).
std::shared_ptr<unit::unit_t> linked_unit(const unit::unit_t& unit);
// The unit's link record is active: a live carrier places it.
bool link_record_active(const unit::unit_t& unit);
// Linked to another unit while its own link record is empty (the range rules' "linked").
bool linked_without_record(const unit::unit_t& unit);
// The hidden test: the unit's computer controller hides its figure.
bool is_hidden_unit(const unit::unit_t& unit);

// Flags of a unit's master record (bits the master data leaves to these rules).
namespace master_flags {
// Other units may overlap a passable unit in some placement modes (byte 73 bit 7).
inline bool passable(const info::unitinf_t* record) { return record != nullptr && (record->flags6() & 0x80u) != 0; }
// A ghost walker may overlap passable units (byte 72 bit 7).
inline bool ghost_walker(const info::unitinf_t* record) { return record != nullptr && (record->flags5() & 0x80u) != 0; }
// The unit reaches across the floor (byte 71 bit 0) or further than its skills (byte 71 bit 1).
inline bool long_reach(const info::unitinf_t* record) { return record != nullptr && (record->flags4() & 0x01) != 0; }
inline bool extended_reach(const info::unitinf_t* record) { return record != nullptr && (record->flags4() & 0x02) != 0; }
}  // namespace master_flags

// Flags of a skill record the range rules read.
namespace skill_range_flags {
// The first and second range-mode flags (byte 80 bits 2 and 3).
inline bool plain_mode(const info::skillinf_t& skill) { return (skill.skill_flags2() & 0x04u) != 0; }
inline bool ray_mode(const info::skillinf_t& skill) { return (skill.skill_flags2() & 0x08u) != 0; }
// Usable by the foe side (byte 79 bit 0): a foe counts only such skills toward its reach.
inline bool foe_usable(const info::skillinf_t& skill) { return (skill.bytes[79] & 0x01u) != 0; }
}  // namespace skill_range_flags

// The mode of a range the unit uses with the skill: 0 with the first range-mode flag, 1 with
// the second; otherwise 0 for the player's unit or a flagged enemy and 1 for any other unit.
std::int32_t skill_range_mode(const unit::unit_t& unit, const info::skillinf_t* skill);

}  // namespace tovrane::battle::logic
