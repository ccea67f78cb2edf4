/*
 * Finds the run of records for a skill id and answers small questions about a single record from
 * its flag bytes and linked id. The lookup yields a range to be checked with known() before a
 * record is read from it, while the other functions work on one record or on plain numbers. None
 * of them keeps state or changes a record.
 */
#include "battle/logic/controllers/skill_lookup.h"

#include <algorithm>
#include <span>

namespace tovrane::battle::logic {

skill_info_range_t find_skill_info(std::int32_t skill_id) {
  const std::span<const info::skillinf_t> run = info::skillinf_run(skill_id);
  // An unknown id gives two null pointers, which compare equal, so known() is false.
  if (run.empty()) return {};
  return {run.data(), run.data() + run.size()};
}

bool skill_is_special(const info::skillinf_t& skill) {
  return (skill.skill_flags5() & 0x80u) != 0 || (skill.skill_flags2() & 0x40u) != 0;
}

std::int32_t skill_mode_bits(const info::skillinf_t& skill) {
  const std::uint8_t flags = skill.skill_flags5();
  return ((flags & 0x20u) != 0 ? 2 : 0) | ((flags & 0x10u) != 0 ? 1 : 0);
}

bool skill_has_base_id(const info::skillinf_t& skill) { return skill.linked_skill_id() != 0; }

std::int32_t skill_base_id(const info::skillinf_t& skill) {
  const std::int32_t linked = skill.linked_skill_id();
  if (linked == 0x220000F6 || linked == 0x220000F7 || linked == 0x220000FD) return plain_action_kind;
  return linked;
}

std::int32_t consume_count(std::int8_t count, std::int32_t requested) {
  if (count >= 0) return count;
  // The count is widened before it is negated, so -128 gives 128. A count of -3 gives 5 for a
  // request of 5 and 3 for a request of 1.
  return std::max(requested, -static_cast<std::int32_t>(count));
}

}  // namespace tovrane::battle::logic
