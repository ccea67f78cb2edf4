// Skill lists over the master records: the skills a master offers between two levels, the
// skills a valet knows, and the camp's devil skill list of a level. Slots point into the loaded
// records: they stay valid until the master table (or the deviltry table) is reset.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/info/skill_records.h"

namespace tovrane::data {

// One offered skill: its entry inside the loaded record, a value (0) and a flag (true).
struct skill_slot_t {
  const info::skill_entry_t* entry = nullptr;
  std::int32_t value = 0;
  bool enabled = true;
};

// The learning entries of a master, in slot order, with a skill and either `level_low` <= a <
// `level_high`, or b at least their threshold (`level_high` for a rank entry, else 0x7FFF).
// Empty for master id 0 or a master without record.
std::vector<skill_slot_t> master_skill_slots(std::int32_t master_id, std::int32_t a, std::int32_t b);

// One learning row of a valet's master: the skill or trait it gives, the level it is learned at
// (32767 for a youriki rank row) and, for a rank row, its rank (0 otherwise).
struct level_row_t {
  std::int32_t id = 0;
  std::int16_t level = 0;
  std::int16_t rank = 0;
  bool by_rank() const { return level == info::learn_entry_t::by_rank_marker; }
  bool operator==(const level_row_t&) const = default;
};

// The non-empty rows of the valet's master, in slot order, learned at or below `level` (level
// rows) or at or below `rank` (rank rows). Empty without a master record.
std::vector<level_row_t> level_rows_in_range(std::int32_t valet_id, std::int32_t level, std::int32_t rank);

// The skills a valet knows at a level and youriki rank: the skill ids of its master's slots in
// slot order.
std::vector<std::int32_t> valet_skill_set_builder(std::int32_t valet_id, std::int32_t level, std::int32_t rank);
// The same for a valet in the table (level 0 when absent, youriki rank 0 when none).
std::vector<std::int32_t> valet_skill_set(std::int32_t valet_id);

// The devil skill list of a level: the offered skills sorted by their skill record's order,
// then the tail skills in table order.
struct devil_skill_list_t {
  std::vector<skill_slot_t> entries;
  std::int32_t max_group = 0;                      // the largest `skill_group` among `entries`
  std::map<std::int32_t, std::int32_t> counters;   // group -> position counter
  std::map<std::int32_t, float> counter_steps;     // lower group of a pair -> counter step per group
  std::vector<skill_slot_t> tail;                  // skills with bit 5 of `skill_flags2`
};

// Builds the list of the records whose `required_level` is at most `limit` and installs it in
// `owner`, destroying the previous list. Records with `rebuild` set are rewritten in place first.
const devil_skill_list_t& devil_skill_list(std::unique_ptr<devil_skill_list_t>& owner, std::int32_t limit);

}  // namespace tovrane::data
