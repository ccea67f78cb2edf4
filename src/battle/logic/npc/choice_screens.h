// The candidate screens of a computer-controlled unit's action choice: the candidate record, the
// removers (stable compactions returning the new end; the caller erases the tail), the finders
// (first match or the end), the partitions and the passive filters the choice builds. A
// candidate's skill is looked up in the "btSkill" table on every test, never cached; a null entry
// counts as skill id 0 and never matches a finder or a partition test.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "data/info/skill_records.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// One skill or item the unit could use: a slot its data owns (skill id, level range, activation
// rate in percent), with the list's value and tag, copied whole by every screen.
#pragma pack(push, 1)
struct action_candidate_t {
  const info::skill_entry_t* entry = nullptr;
  std::int32_t value = 0;
  std::uint8_t tag = 0;
};
#pragma pack(pop)

using action_candidates_t = std::vector<action_candidate_t>;
using candidate_iter_t = action_candidates_t::iterator;

// The skill id of the candidate; 0 for a null entry.
std::int32_t candidate_skill_id(const action_candidate_t& candidate);
// The skill's first record in the loaded table, or null.
const info::skillinf_t* candidate_first_record(const action_candidate_t& candidate);

// Only free (byte 84 bit 0x80) or forced (byte 80 bit 0x40) known skills stay.
candidate_iter_t keep_forced_candidates(candidate_iter_t first, candidate_iter_t last);
// Drops null entries and known skills marked for the other situation (byte 77: bit 0x40 only in
// situation 1, bit 0x80 only in situation 2; both bits: dropped everywhere).
candidate_iter_t drop_situation_candidates(candidate_iter_t first, candidate_iter_t last, std::int32_t situation);
// Drops null entries and skills with any effect record of type 2 (a damage attack).
candidate_iter_t drop_attack_candidates(candidate_iter_t first, candidate_iter_t last);
// Drops null entries and skills without a record.
candidate_iter_t drop_unknown_skill_candidates(candidate_iter_t first, candidate_iter_t last);
// Drops null entries and entries of rate 0 or less whose skill is not free.
candidate_iter_t drop_zero_rate_candidates(candidate_iter_t first, candidate_iter_t last);
// Drops the non-null entries holding the skill id.
candidate_iter_t drop_candidate_by_id(candidate_iter_t first, candidate_iter_t last, std::int32_t skill_id);

// Erases the candidates in `ids`. With a non-zero sign and a computer-controlled unit the
// controller's memory-used flag is set (even for an empty set) and an id goes only when it is
// marked with sign >= 0, or unmarked with sign <= 0.
void screen_candidates_by_id_sets(action_candidates_t& candidates, std::int32_t sign, unit::unit_t& unit,
                                  const std::set<std::int32_t>& ids);
// Erases what the unit's passives forbid (kinds 87, and with the AI flag 117, 162, 165 and, for a
// computer-controlled unit, the rolled 122), then screens the once-only ids with sign 1.
void drop_suppressed_skills(unit::unit_t& unit, action_candidates_t& candidates);

// Finders over the skill's first record: a: byte 78 bit 0x01. b-e skip skill id 0; with "plain"
// meaning byte 84 bit 0x80 and byte 80 bit 0x40 both clear: b: byte 84 bit 0x20, plain, type 2;
// c: byte 84 bit 0x10, plain; d: byte 84 bit 0x20, plain; e: byte 84 bit 0x20, not plain.
candidate_iter_t find_preferred_candidate_a(candidate_iter_t first, candidate_iter_t last);
candidate_iter_t find_preferred_candidate_b(candidate_iter_t first, candidate_iter_t last);
candidate_iter_t find_preferred_candidate_c(candidate_iter_t first, candidate_iter_t last);
candidate_iter_t find_preferred_candidate_d(candidate_iter_t first, candidate_iter_t last);
candidate_iter_t find_preferred_candidate_e(candidate_iter_t first, candidate_iter_t last);
// The first skill whose range (offset 12) is not 0x22000001; 0x22FFFFFF stands for the unit's
// own range, the third field of its default action record.
candidate_iter_t find_ranged_candidate(candidate_iter_t first, candidate_iter_t last, unit::unit_t& unit);
// The first non-null entry holding the skill id (no table lookup).
candidate_iter_t find_candidate_by_id(candidate_iter_t first, candidate_iter_t last, std::int32_t skill_id);

// Unstable: the known, not free entries of rate 100 or more first.
candidate_iter_t front_sure_candidates(candidate_iter_t first, candidate_iter_t last);
// Stable: skills with byte 78 bit 0x01 first.
candidate_iter_t front_marked_candidates(candidate_iter_t first, candidate_iter_t last);
// Stable: free skills (byte 84 bit 0x80) first.
candidate_iter_t front_free_candidates(candidate_iter_t first, candidate_iter_t last);
// Unstable: the directions equal to the unit's facing first.
std::vector<std::int32_t>::iterator front_facing_direction(std::vector<std::int32_t>::iterator first,
                                                           std::vector<std::int32_t>::iterator last,
                                                           const unit::unit_t& unit);
void reverse_candidates(candidate_iter_t first, candidate_iter_t last);

// Passive filters. c and the predicate (kinds 116 and 130): the record's param1 is the skill id
// read through `skill_id` at each call.
data::passive_predicate make_passive_filter_c(const std::int32_t* skill_id);
data::passive_predicate make_passive_predicate(const std::int32_t* skill_id);
// Kind 141: inserts each record's param0 into `ids` and answers false, so every record is seen.
data::passive_predicate make_passive_filter_g(std::set<std::int32_t>& ids);
// Kind 123: hands each record to the action choice's own body (false while it is empty).
data::passive_predicate make_passive_filter_f(std::function<bool(const info::passiveinf_t&)> body);

}  // namespace tovrane::battle::logic
