// The resolver's passive filters, the suppression of reaction candidates and their order.
#include "battle/logic/resolver/passive_filters.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/controllers/skill_lookup.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/unit_sides.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/global_object.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

namespace {

// Turns passive records into decisions for the resolver. The predicates built here are called per
// record and either answer true to stop a query or store what they find with the caller. Reaction
// candidates take the longest path: they are collected by chance, screened against two sets of
// suppressed ids, shuffled and then sorted by rate. Controller state is shared between steps:
// rolled lockouts stay in its chance cache, and its used skills decide both the once-only removal
// and ai_memory_allows.
constexpr std::int32_t unset_param = INT32_MIN;  // 0x80000000 ends a skill list
constexpr std::uint8_t suppression_ai_flag = 0x02;  // of the second side byte
constexpr std::uint8_t exclusion_passive_bit = 0x10;  // of the passive's byte 16
constexpr std::size_t exclusion_record_byte = 0x51;
constexpr std::size_t controller_chance_generator = 2;

std::int16_t granted_level(const info::passiveinf_t& record) { return record.field<std::int16_t>(16); }
std::int16_t granted_group(const info::passiveinf_t& record) { return record.field<std::int16_t>(18); }

// The chance test of the reaction rates: 1 or more holds and 0 or less (or NaN) fails, both
// without a draw; otherwise the rate must exceed a canonical draw.
template <class Draw>
bool rate_chance(double rate, Draw&& draw) {
  if (rate >= 1.0) return true;
  // The negation makes NaN fail too. Only rates between 0 and 1 move the generator, so changing a
  // rate can shift later draws.
  if (!(rate > 0.0)) return false;
  return rate > draw();
}

// Takes the record's param `id` into `forbidden` when `to_forbidden`, else into `once_only`.
void take_into(suppression_sets_t& sets, bool to_forbidden, std::int32_t id) {
  (to_forbidden ? sets.forbidden : sets.once_only).insert(id);
}

void collect_condition_lockouts(unit::unit_t& unit, suppression_sets_t& sets) {
  unit.test_passives(reaction_kind::condition_lockout, [&unit, &sets](const info::passiveinf_t& record) {
    const bool present = unit.has_condition(record.param(0));
    // With param2 at 0 the id is taken while the condition is absent, otherwise while it is
    // present. A param3 other than 0 puts it in the forbidden set.
    if ((record.param(2) == 0) != present) take_into(sets, record.param(3) != 0, record.param(1));
    return false;
  });
}

void collect_hp_band_lockouts(unit::unit_t& unit, suppression_sets_t& sets) {
  const double maximum = unit.max_hp();
  const double ratio = unit.clamp_to_hp(maximum) / maximum;
  unit.test_passives(reaction_kind::hp_band_lockout, [ratio, &sets](const info::passiveinf_t& record) {
    // The band is open below and closed above: with rates 0.25 and 0.5, a ratio of 0.5 is inside
    // and 0.25 is outside. A NaN ratio counts as outside, which forbids the id.
    const bool in_band = static_cast<double>(record.rate(0)) < ratio && ratio <= static_cast<double>(record.rate(1));
    if (!in_band) sets.forbidden.insert(record.param(0));
    return false;
  });
}

bool reservation_held(std::int32_t id) {
  for (const auto& [kind, record] : data::global_object().reservations) {
    if (record && record->reserve_value == id) return true;
  }
  return false;
}

void collect_reservation_lockouts(unit::unit_t& unit, suppression_sets_t& sets) {
  unit.test_passives(reaction_kind::reservation_lockout, [&sets](const info::passiveinf_t& record) {
    // A param2 of 0 forbids the id while the reservation in param1 is held; any other value
    // forbids it while it is not held.
    if ((record.param(2) == 0) == reservation_held(record.param(1))) sets.forbidden.insert(record.param(0));
    return false;
  });
}

void collect_condition_switch_lockouts(unit::unit_t& unit, suppression_sets_t& sets) {
  unit.test_passives(reaction_kind::condition_switch_lockout, [&unit, &sets](const info::passiveinf_t& record) {
    // The sense is opposite to collect_condition_lockouts: param2 at 0 forbids while the condition
    // is present. The parameters also swap places, with the condition in param1 and the id in
    // param0.
    if ((record.param(2) == 0) == unit.has_condition(record.param(1))) sets.forbidden.insert(record.param(0));
    return false;
  });
}

// Whether a kind-0x7A record is taken: always while the unit's roll gate is clear; otherwise by a
// chance rolled once per param0 and kept in the controller's chance cache.
bool rolled_lockout_taken(ai_t& ai, bool gate, const info::passiveinf_t& record) {
  if (!gate) return true;
  const double rate = record.rate(0);
  // This precedes the cache lookup, so a record without a positive rate is refused even when its
  // param0 has a cached yes.
  if (!(rate > 0.0)) return false;
  const auto cached = ai.threat_map.find(record.param(0));
  if (cached != ai.threat_map.end()) return cached->second != 0;
  Xorshift::xorshift_t<64>& generator = ai.randoms[controller_chance_generator];
  const bool decided = rate_chance(rate, [&generator] { return Xorshift::xorshift64_canonical(generator); });
  // The first roll for a param0 decides for later records: once a roll at 0.3 is stored, a record
  // with 0.9 takes the same answer without a draw.
  ai.threat_map.emplace(record.param(0), decided ? 1 : 0);
  return decided;
}

void collect_rolled_lockouts(unit::npc_unit_t& unit, suppression_sets_t& sets) {
  ai_t& ai = get_ai(unit);
  const std::uint32_t gate_byte = party_byte(unit) != 0 ? 1 : 0;
  // The gate is one byte of aux_word, the lowest for a party byte of 0 and the next one otherwise:
  // 0x0100 sets the gate only in the second case.
  const bool gate = ((ai.aux_word >> (8 * gate_byte)) & 0xFFu) != 0;
  unit.test_passives(reaction_kind::rolled_lockout, [&ai, gate, &sets](const info::passiveinf_t& record) {
    if (rolled_lockout_taken(ai, gate, record)) take_into(sets, record.param(1) != 0, record.param(0));
    return false;
  });
}

void remove_keys(reaction_candidates_t& candidates, const std::set<std::int32_t>& keys,
                 const std::set<std::int32_t>* marked) {
  if (keys.empty()) return;
  const auto suppressed = [&keys, marked](const info::passiveinf_t* record) {
    // A null entry or an unlisted kind has key 0, so it is removed too if the set holds 0.
    const std::int32_t key = suppression_key(record);
    return keys.contains(key) && (marked == nullptr || marked->contains(key));
  };
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(), suppressed), candidates.end());
}

}  // namespace

data::passive_predicate make_passive_filter_a(const info::skillinf_t& skill) {
  return [&skill](const info::passiveinf_t& record) { return record.param(0) == skill.id(); };
}

data::passive_predicate make_passive_filter_b(granted_skill_map_t& granted) {
  return [&granted](const info::passiveinf_t& record) {
    for (int slot = 1; slot <= 3; ++slot) {
      const std::int32_t id = record.param(slot);
      // The unset mark ends the list, whereas an unknown id is only skipped and later slots are
      // still read.
      if (id == unset_param) break;
      const skill_info_range_t skill = find_skill_info(id);
      if (!skill.known()) continue;
      auto& group = granted[granted_group(record)];
      const auto [entry, added] = group.emplace(skill.first, granted_level(record));
      // An existing entry is left alone by emplace, so the larger level is set here: 3 then 5
      // gives 5, and 5 then 3 stays 5.
      if (!added) entry->second = std::max(entry->second, granted_level(record));
    }
    return false;
  };
}

data::passive_predicate make_passive_filter_d(const info::skillinf_t& skill, act::action_t& action) {
  return [&skill, &action](const info::passiveinf_t& record) {
    if (record.param(0) != skill.id()) return false;
    action.motion_id = record.param(1);
    return true;
  };
}

data::passive_predicate make_passive_filter_e(act::action_t& action) {
  return [&action](const info::passiveinf_t& record) {
    // The motion is read as each record is tested, and a match ends the query after one step: with
    // records 10 to 20 and 20 to 30, motion 10 ends at 20.
    if (record.param(0) != action.motion_id) return false;
    action.motion_id = record.param(1);
    return true;
  };
}

data::passive_predicate make_reaction_chance_filter(const std::int32_t index, Xorshift::xorshift_t<32>& generator,
                                                    reaction_candidates_t& candidates) {
  return [index, &generator, &candidates](const info::passiveinf_t& record) {
    const double rate = record.rate(index);
    if (rate_chance(rate, [&generator] { return Xorshift::xorshift32_canonical(generator); })) {
      // The list keeps the record's address, so the record must outlive the candidates.
      candidates.push_back(&record);
    }
    return false;
  };
}

data::passive_predicate make_follow_up_filter(const follow_up_trigger_t& trigger, resolver_share_t& context,
                                              unit::unit_t* second, system_t& system) {
  return [&trigger, &context, second, &system](const info::passiveinf_t& record) {
    return trigger && trigger(record, context, second, system);
  };
}

data::passive_predicate collect_passive_filter(const passive_collect_step_t& step) {
  return [&step](const info::passiveinf_t& record) { return step && step(record); };
}

data::passive_predicate make_key_collector(const std::int32_t key, std::vector<std::int32_t>& collected) {
  return [key, &collected](const info::passiveinf_t& record) {
    if (record.param(1) == key) collected.push_back(record.param(0));
    return false;
  };
}

data::passive_predicate make_exclusion_collector(const info::skillinf_t& row,
                                                 std::unordered_set<std::int32_t>& excluded,
                                                 const passive_record_test_t applies) {
  return [&row, &excluded, applies](const info::passiveinf_t& record) {
    const bool applied = applies != nullptr && applies(row, record.param(0));
    const bool both_flagged = (record.bytes[16] & exclusion_passive_bit) != 0 &&
                              (row.bytes[exclusion_record_byte] & exclusion_passive_bit) != 0;
    // An applying record is spared unless both flags are set. Without a test function nothing
    // applies, so param1 of each record goes in.
    if (!applied || both_flagged) excluded.insert(record.param(1));
    return false;
  };
}

suppression_sets_t collect_suppressions(unit::unit_t& unit) {
  suppression_sets_t sets;
  if (unit.has_passive(reaction_kind::condition_lockout)) collect_condition_lockouts(unit, sets);
  // Condition lockouts hold for any unit; the flag guards the four kinds below.
  if ((enemy_byte(unit) & suppression_ai_flag) == 0) return sets;
  if (unit.has_passive(reaction_kind::hp_band_lockout)) collect_hp_band_lockouts(unit, sets);
  if (unit.has_passive(reaction_kind::reservation_lockout)) collect_reservation_lockouts(unit, sets);
  if (unit.has_passive(reaction_kind::condition_switch_lockout)) collect_condition_switch_lockouts(unit, sets);
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc != nullptr && unit.has_passive(reaction_kind::rolled_lockout)) collect_rolled_lockouts(*npc, sets);
  return sets;
}

std::int32_t suppression_key(const info::passiveinf_t* record) {
  if (record == nullptr) return 0;
  switch (record->passive_kind()) {
    case 0x57:
    case 0x74:
    case 0x82:
      return record->param(1);
    case 0x8C:
    case 0x8D:
      return record->param(0);
    default:
      return 0;
  }
}

void drop_suppressed_reactions(unit::unit_t& unit, reaction_candidates_t& candidates) {
  const suppression_sets_t sets = collect_suppressions(unit);
  remove_keys(candidates, sets.forbidden, nullptr);
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr) {
    remove_keys(candidates, sets.once_only, nullptr);
    return;
  }
  ai_t& ai = get_ai(*npc);
  // The flag is raised even when nothing is removed. With 7 and 9 in once_only and only 9 in
  // used_skills, the candidate keyed 9 goes and 7 stays.
  ai.used_skills_active = true;
  remove_keys(candidates, sets.once_only, &ai.used_skills);
}

void sort_candidates_by_rate(reaction_candidates_t& candidates, const std::int32_t index) {
  // NaN rates (not set) go after every number so that the order stays a strict weak one.
  const auto key = [index](const info::passiveinf_t* record) { return record != nullptr ? record->rate(index) : 0.0f; };
  const auto before = [&key](const info::passiveinf_t* a, const info::passiveinf_t* b) {
    const float ka = key(a);
    const float kb = key(b);
    // Any number goes before a NaN in b; a NaN in a makes the last comparison false, so two NaN
    // rates count as equal.
    if (std::isnan(kb)) return !std::isnan(ka);
    return ka < kb;
  };
  // Stability matters to order_reaction_candidates: equal rates stay in shuffled order, so the
  // shuffle breaks ties.
  std::stable_sort(candidates.begin(), candidates.end(), before);
}

reaction_candidates_t order_reaction_candidates(unit::unit_t& struck, const std::int32_t index,
                                                Xorshift::xorshift_t<32>& stored) {
  Xorshift::xorshift_t<32> generator = draw_copy(stored);
  reaction_candidates_t candidates;
  // The filter draws on the local generator by reference, so the shuffle goes on from where the
  // chances left it; an added draw changes the later order.
  struck.test_passives(reaction_kind::reaction, make_reaction_chance_filter(index, generator, candidates));
  drop_suppressed_reactions(struck, candidates);
  shuffle_candidates(candidates, generator);
  sort_candidates_by_rate(candidates, index);
  return candidates;
}

bool ai_memory_allows(unit::unit_t& unit, const std::int32_t key, const std::int32_t sign) {
  if (sign == 0) return true;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr) return true;
  ai_t& ai = get_ai(*npc);
  ai.used_skills_active = true;
  // The sign is not 0 here: a marked key passes with 1 and fails with -1, an unmarked one the
  // other way round.
  return ai.used_skills.contains(key) ? sign >= 0 : sign <= 0;
}

}  // namespace tovrane::battle::logic
