/*
 * Filters, orders and searches the list of skills a computer-controlled unit may use. Apart from
 * the id-set screens, which erase from the vector themselves, the removers only compact a range
 * and return its new end, so later steps must work on the shortened range. Most tests read a
 * skill's first record, while the attack remover goes through its whole record range. The id-set
 * screens consult the controller's set of used skills, and the passive filters at the end exchange
 * ids with the caller through pointers and references that must stay valid while a query runs.
 */
#include "battle/logic/npc/choice_screens.h"

#include <algorithm>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/controllers/skill_lookup.h"
#include "battle/logic/resolver/passive_filters.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t attack_effect_type = 2;
constexpr std::int32_t own_range_id = 0x22FFFFFF;
constexpr std::int32_t skipped_range_id = 0x22000001;
constexpr float sure_rate = 100.0f;

bool bit_set(const info::skillinf_t& record, std::size_t byte, std::uint8_t bit) {
  return (record.bytes[byte] & bit) != 0;
}
bool is_free(const info::skillinf_t& record) { return bit_set(record, 84, 0x80); }
bool is_forced(const info::skillinf_t& record) { return bit_set(record, 80, 0x40); }
bool is_marked(const info::skillinf_t& record) { return bit_set(record, 78, 0x01); }
bool is_plain(const info::skillinf_t& record) { return !is_free(record) && !is_forced(record); }

// The first candidate whose first record passes `test`; skill id 0 is skipped when asked.
template <class Test>
candidate_iter_t find_by_record(candidate_iter_t first, candidate_iter_t last, bool skip_zero, Test test) {
  return std::find_if(first, last, [skip_zero, &test](const action_candidate_t& candidate) {
    if (candidate.entry == nullptr || (skip_zero && candidate.entry->skill_id() == 0)) return false;
    const info::skillinf_t* const record = candidate_first_record(candidate);
    return record != nullptr && test(*record);
  });
}

template <class Test>
candidate_iter_t stable_front_by_record(candidate_iter_t first, candidate_iter_t last, Test test) {
  // Null entries and unknown skills fail the test and end up behind the matches, in their old
  // order.
  return std::stable_partition(first, last, [&test](const action_candidate_t& candidate) {
    const info::skillinf_t* const record = candidate_first_record(candidate);
    return record != nullptr && test(*record);
  });
}

// An empty `also` erases on set membership alone. Null entries count as id 0 here, so a set
// containing 0 removes them too.
void erase_ids(action_candidates_t& candidates, const std::set<std::int32_t>& ids,
               const std::function<bool(std::int32_t)>& also) {
  if (ids.empty()) return;
  const auto dropped = [&ids, &also](const action_candidate_t& candidate) {
    const std::int32_t id = candidate_skill_id(candidate);
    return ids.contains(id) && (!also || also(id));
  };
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(), dropped), candidates.end());
}

}  // namespace

std::int32_t candidate_skill_id(const action_candidate_t& candidate) {
  return candidate.entry != nullptr ? candidate.entry->skill_id() : 0;
}

const info::skillinf_t* candidate_first_record(const action_candidate_t& candidate) {
  return candidate.entry != nullptr ? info::skillinf_find(candidate.entry->skill_id()) : nullptr;
}

candidate_iter_t keep_forced_candidates(candidate_iter_t first, candidate_iter_t last) {
  return std::remove_if(first, last, [](const action_candidate_t& candidate) {
    const info::skillinf_t* const record = candidate_first_record(candidate);
    return record == nullptr || !(is_free(*record) || is_forced(*record));
  });
}

// An unknown skill stays, unlike in the forced screen, since it has no bits to rule it out. With
// both bits set, situation 1 passes the first test but fails the second, and situation 2 the
// reverse.
candidate_iter_t drop_situation_candidates(candidate_iter_t first, candidate_iter_t last, const std::int32_t situation) {
  return std::remove_if(first, last, [situation](const action_candidate_t& candidate) {
    if (candidate.entry == nullptr) return true;
    const info::skillinf_t* const record = candidate_first_record(candidate);
    if (record == nullptr) return false;
    return (bit_set(*record, 77, 0x40) && situation != 1) || (bit_set(*record, 77, 0x80) && situation != 2);
  });
}

// Looks past the first record because a skill can carry its attack in a later effect row.
candidate_iter_t drop_attack_candidates(candidate_iter_t first, candidate_iter_t last) {
  return std::remove_if(first, last, [](const action_candidate_t& candidate) {
    if (candidate.entry == nullptr) return true;
    const skill_info_range_t effects = find_skill_info(candidate.entry->skill_id());
    return std::any_of(effects.first, effects.last,
                       [](const info::skillinf_t& record) { return record.effect_type() == attack_effect_type; });
  });
}

candidate_iter_t drop_unknown_skill_candidates(candidate_iter_t first, candidate_iter_t last) {
  return std::remove_if(first, last,
                        [](const action_candidate_t& candidate) { return candidate_first_record(candidate) == nullptr; });
}

// An unknown skill is dropped only at rate 0 or less; with a positive rate it stays, because the
// record is not looked up. A free skill survives at any rate.
candidate_iter_t drop_zero_rate_candidates(candidate_iter_t first, candidate_iter_t last) {
  return std::remove_if(first, last, [](const action_candidate_t& candidate) {
    if (candidate.entry == nullptr) return true;
    if (!(candidate.entry->factor() <= 0.0f)) return false;
    const info::skillinf_t* const record = candidate_first_record(candidate);
    return record == nullptr || !is_free(*record);
  });
}

// Removes every slot holding the id, not just the first. Null entries stay even when the id is 0.
candidate_iter_t drop_candidate_by_id(candidate_iter_t first, candidate_iter_t last, const std::int32_t skill_id) {
  return std::remove_if(first, last, [skill_id](const action_candidate_t& candidate) {
    return candidate.entry != nullptr && candidate.entry->skill_id() == skill_id;
  });
}

// With ids 10 and 11 and only 10 marked as used, sign 1 drops 10 and keeps 11, sign -1 drops 11
// and keeps 10, and sign 0 drops both.
void screen_candidates_by_id_sets(action_candidates_t& candidates, const std::int32_t sign, unit::unit_t& unit,
                                  const std::set<std::int32_t>& ids) {
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (sign == 0 || npc == nullptr) {
    erase_ids(candidates, ids, nullptr);
    return;
  }
  ai_t& ai = get_ai(*npc);
  // Set before the erase, which returns early on an empty set and would otherwise leave the flag
  // unset.
  ai.used_skills_active = true;
  erase_ids(candidates, ids, [&ai, sign](std::int32_t id) { return ai.used_skills.contains(id) ? sign >= 0 : sign <= 0; });
}

// Both steps use one collection of the passives, so a rolled result is not drawn twice. For a unit
// that is not computer-controlled the once-only ids are erased outright, as there is no controller
// memory to consult.
void drop_suppressed_skills(unit::unit_t& unit, action_candidates_t& candidates) {
  const suppression_sets_t sets = collect_suppressions(unit);
  erase_ids(candidates, sets.forbidden, nullptr);
  screen_candidates_by_id_sets(candidates, 1, unit, sets.once_only);
}

candidate_iter_t find_preferred_candidate_a(candidate_iter_t first, candidate_iter_t last) {
  return find_by_record(first, last, false, is_marked);
}
// A narrower form of finder d: whatever matches here matches there as well, so b has to be tried
// before d to make a difference.
candidate_iter_t find_preferred_candidate_b(candidate_iter_t first, candidate_iter_t last) {
  return find_by_record(first, last, true, [](const info::skillinf_t& record) {
    return bit_set(record, 84, 0x20) && is_plain(record) && record.effect_type() == attack_effect_type;
  });
}
candidate_iter_t find_preferred_candidate_c(candidate_iter_t first, candidate_iter_t last) {
  return find_by_record(first, last, true,
                        [](const info::skillinf_t& record) { return bit_set(record, 84, 0x10) && is_plain(record); });
}
candidate_iter_t find_preferred_candidate_d(candidate_iter_t first, candidate_iter_t last) {
  return find_by_record(first, last, true,
                        [](const info::skillinf_t& record) { return bit_set(record, 84, 0x20) && is_plain(record); });
}
// Complements finder d: between them they cover the skills with byte 84 bit 0x20 and a non-zero
// id.
candidate_iter_t find_preferred_candidate_e(candidate_iter_t first, candidate_iter_t last) {
  return find_by_record(first, last, true,
                        [](const info::skillinf_t& record) { return bit_set(record, 84, 0x20) && !is_plain(record); });
}

// The unit is asked for its own range only when a record carries the placeholder, possibly several
// times in one search. If that range is itself the skipped one, the candidate is passed over.
candidate_iter_t find_ranged_candidate(candidate_iter_t first, candidate_iter_t last, unit::unit_t& unit) {
  return find_by_record(first, last, false, [&unit](const info::skillinf_t& record) {
    std::int32_t range = record.attack_kind();
    if (range == own_range_id) range = unit.refresh_passive_flag().kind;
    return range != skipped_range_id;
  });
}

candidate_iter_t find_candidate_by_id(candidate_iter_t first, candidate_iter_t last, const std::int32_t skill_id) {
  return std::find_if(first, last, [skill_id](const action_candidate_t& candidate) {
    return candidate.entry != nullptr && candidate.entry->skill_id() == skill_id;
  });
}

// The returned iterator is the end of the sure group and equals `first` when there is none. A free
// skill goes behind it even at rate 100.
candidate_iter_t front_sure_candidates(candidate_iter_t first, candidate_iter_t last) {
  return std::partition(first, last, [](const action_candidate_t& candidate) {
    if (candidate.entry == nullptr || !(candidate.entry->factor() >= sure_rate)) return false;
    const info::skillinf_t* const record = candidate_first_record(candidate);
    return record != nullptr && !is_free(*record);
  });
}

candidate_iter_t front_marked_candidates(candidate_iter_t first, candidate_iter_t last) {
  return stable_front_by_record(first, last, is_marked);
}

// Being stable, it can follow the marked partition over the same range: free skills then lead, and
// marked ones still come first within both the free and the other group.
candidate_iter_t front_free_candidates(candidate_iter_t first, candidate_iter_t last) {
  return stable_front_by_record(first, last, is_free);
}

// Returns the end of the matching group, which is `first` when no direction equals the facing. The
// other directions may change order.
std::vector<std::int32_t>::iterator front_facing_direction(std::vector<std::int32_t>::iterator first,
                                                           std::vector<std::int32_t>::iterator last,
                                                           const unit::unit_t& unit) {
  const std::int32_t facing = unit.dir;
  return std::partition(first, last, [facing](std::int32_t direction) { return direction == facing; });
}

void reverse_candidates(candidate_iter_t first, candidate_iter_t last) { std::reverse(first, last); }

// Captures the pointer, not the id, so the variable must outlive the predicate, and changing it
// between calls changes what matches. A null pointer matches no record.
data::passive_predicate make_passive_filter_c(const std::int32_t* skill_id) {
  return [skill_id](const info::passiveinf_t& record) { return skill_id != nullptr && record.param(1) == *skill_id; };
}

data::passive_predicate make_passive_predicate(const std::int32_t* skill_id) { return make_passive_filter_c(skill_id); }

// The ids are the result, not the query's answer: read the set after the query has run. It is
// captured by reference and must outlive the predicate; repeated ids collapse into one, and ids
// already present remain.
data::passive_predicate make_passive_filter_g(std::set<std::int32_t>& ids) {
  return [&ids](const info::passiveinf_t& record) {
    ids.insert(record.param(0));
    return false;
  };
}

// The predicate owns the moved-in body, but whatever that body captures by reference must still be
// alive at the call. Testing it first matters because calling an empty std::function throws.
data::passive_predicate make_passive_filter_f(std::function<bool(const info::passiveinf_t&)> body) {
  return [body = std::move(body)](const info::passiveinf_t& record) { return body && body(record); };
}

}  // namespace tovrane::battle::logic
