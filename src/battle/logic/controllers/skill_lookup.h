// The lookup of skill records by id and the small tests on a record that the whole battle logic
// shares (the skill table is loaded on first access).
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// The records of one skill id: [first, last); the skill is known when they differ.
struct skill_info_range_t {
  const info::skillinf_t* first = nullptr;
  const info::skillinf_t* last = nullptr;
  bool known() const { return first != last; }
};
skill_info_range_t find_skill_info(std::int32_t skill_id);

// The special action kinds whose linked id reports as the plain one.
inline constexpr std::int32_t plain_action_kind = 0x220000F0;

// Bit 7 of byte 84 or bit 6 of byte 80.
bool skill_is_special(const info::skillinf_t& skill);
// Bit 1: bit 5 of byte 84; bit 0: bit 4 of byte 84.
std::int32_t skill_mode_bits(const info::skillinf_t& skill);
// Whether the record links another skill.
bool skill_has_base_id(const info::skillinf_t& skill);
// The linked skill; 0x220000F6, 0x220000F7 and 0x220000FD report `plain_action_kind`.
std::int32_t skill_base_id(const info::skillinf_t& skill);
// The items one use consumes: a count of 0 or more is the result; a negative count -c asks for
// at least c, or the request when it is larger.
std::int32_t consume_count(std::int8_t count, std::int32_t requested);

}  // namespace tovrane::battle::logic
