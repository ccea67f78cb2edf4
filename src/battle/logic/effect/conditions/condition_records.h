// The fields of a condition record (btCondition) and of a condition effect row the condition
// machinery reads, by offset, with the class rule of the durations.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "data/info/skill_records.h"
#include "data/passive/condition_passive_map.h"

namespace tovrane::battle::logic {

// The removals (0x04, 0x08, 0x0C) and the reflection list (0x10, 0x14).
inline std::array<std::int32_t, 3> condition_removals(const info::conditioninf_t& c) {
  return {c.field<std::int32_t>(0x04), c.field<std::int32_t>(0x08), c.field<std::int32_t>(0x0C)};
}
inline std::array<std::int32_t, 2> condition_reflections(const info::conditioninf_t& c) {
  return {c.field<std::int32_t>(0x10), c.field<std::int32_t>(0x14)};
}
inline bool has_reflection_list(const info::conditioninf_t& c) {
  return c.field<std::int32_t>(0x10) != 0 || c.field<std::int32_t>(0x14) != 0;
}

struct duration_range_t {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};
// Set 0 at 0x18, set 1 at 0x24: (minimum, maximum) per class; 0x7FFF stands for the largest int.
inline duration_range_t condition_duration(const info::conditioninf_t& c, const std::int32_t set,
                                           const std::int32_t column) {
  const std::size_t at = (set == 1 ? 0x24 : 0x18) + 4 * static_cast<std::size_t>(column);
  const auto widen = [](const std::int16_t v) { return v == 0x7FFF ? INT_MAX : static_cast<std::int32_t>(v); };
  return {widen(c.field<std::int16_t>(at)), widen(c.field<std::int16_t>(at + 2))};
}
// Turns added on a unit of the giver's own kind (0x30), else (0x31).
inline std::int32_t condition_kind_bonus(const info::conditioninf_t& c, const bool same_kind) {
  return static_cast<std::int8_t>(c.bytes[same_kind ? 0x30 : 0x31]);
}

inline bool condition_spares_valets(const info::conditioninf_t& c) { return (c.bytes[0x32] & 0x04) != 0; }
inline bool condition_clears_guarded(const info::conditioninf_t& c) { return (c.bytes[0x32] & 0x10) != 0; }
inline bool condition_keeps_duration(const info::conditioninf_t& c) { return (c.bytes[0x32] & 0x20) != 0; }
inline bool condition_matches_any_resistance(const info::conditioninf_t& c) { return (c.bytes[0x32] & 0x80) != 0; }
inline bool condition_repeat_sensitive(const info::conditioninf_t& c) {
  return (c.bytes[0x33] & 0x01) != 0 || (c.bytes[0x32] & 0x88) != 0;
}
inline bool condition_asks_reaction(const info::conditioninf_t& c) { return (c.bytes[0x33] & 0x01) != 0; }
inline bool condition_bosses_on_kind3(const info::conditioninf_t& c) { return (c.bytes[0x33] & 0x02) != 0; }
inline bool condition_removes_flagged(const info::conditioninf_t& c) { return (c.bytes[0x33] & 0x04) != 0; }
inline bool condition_is_bad(const info::conditioninf_t& c) { return (c.bytes[0x33] & 0x10) != 0; }
inline bool condition_copied_within_camp(const info::conditioninf_t& c) { return (c.bytes[0x33] & 0x20) != 0; }
inline bool condition_copied_across_camps(const info::conditioninf_t& c) { return (c.bytes[0x33] & 0x40) != 0; }
inline bool condition_spares_guarded(const info::conditioninf_t& c) { return (c.bytes[0x34] & 0x02) != 0; }
inline bool condition_shows_hit_mark(const info::conditioninf_t& c) { return (c.bytes[0x34] & 0x02) != 0; }

// A condition passive whose record is flagged as cured by a general cure (byte 0x2C bit 0).
inline bool cured_by_general_cure(const data::condition_passive_t& entry) {
  return entry.record != nullptr && (entry.record->passive_flags() & 0x01) != 0;
}

// A condition effect row (type 4): the condition, durations by class, the set, the two chances,
// the spread of the duration and the line before.
inline std::int32_t row_condition(const info::skillinf_t& r) { return r.field<std::int32_t>(0x20); }
inline std::int32_t row_duration(const info::skillinf_t& r, const std::int32_t column) {
  return r.field<std::int32_t>(0x24 + 4 * static_cast<std::size_t>(column));
}
inline std::int32_t row_duration_set(const info::skillinf_t& r) { return r.field<std::int32_t>(0x30); }
inline float row_near_chance(const info::skillinf_t& r) { return r.field<float>(0x34); }
inline float row_far_chance(const info::skillinf_t& r) { return r.field<float>(0x38); }
inline float row_duration_spread(const info::skillinf_t& r) { return r.field<float>(0x3C); }
inline float row_line_before(const info::skillinf_t& r) { return r.field<float>(0x40); }

}  // namespace tovrane::battle::logic
