// The questions the resolver asks of the passives of the units in an action, as filters handed to
// `unit_t::test_passives` (one passive kind per query): motion overrides, the skill-named check,
// the granted skills, the reaction candidates with their chances, the joined-skill trigger and two
// collectors; then the suppression of reaction candidates, their order by rate and the check of a
// computer controller's memory. Searching filters answer true at their match and end the query;
// collecting filters always answer false so that every record is visited. A filter keeps
// references to its caller's locals and must not outlive the query.
//
// The reaction step of the resolver runs them in this order: a local copy of the floor state's
// general generator is taken with `draw_copy` (the stored one moves exactly one step per use);
// the struck unit's kind-0x8C passives go through `make_reaction_chance_filter` on that copy;
// `drop_suppressed_reactions` screens the candidates; `shuffle_candidates` (draws/shuffles.h) on
// the same copy, then `sort_candidates_by_rate`; the first candidate that passes
// `ai_memory_allows` (struck unit, param0, param1), names a known skill and makes a follow-up
// (`make_follow_up` for a skill with bit 0x20 of byte 0x54 against a unit of the other side,
// else `make_self_follow_up` for one with bit 0x10; reason 0x7B) ends the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "data/passive/passive_queries.h"
#include "data/random/xorshift.h"

namespace tovrane::info {
struct skillinf_t;
}
namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class resolver_share_t;

// The passive kinds these filters are asked with.
namespace reaction_kind {
inline constexpr std::int32_t condition_lockout = 0x57;
inline constexpr std::int32_t motion_by_skill = 0x70;
inline constexpr std::int32_t hp_band_lockout = 0x75;
inline constexpr std::int32_t rolled_lockout = 0x7A;
inline constexpr std::int32_t granted_skills = 0x7E;
inline constexpr std::int32_t skill_named = 0x8B;
inline constexpr std::int32_t reaction = 0x8C;
inline constexpr std::int32_t reservation_lockout = 0xA2;
inline constexpr std::int32_t condition_switch_lockout = 0xA5;
inline constexpr std::int32_t motion_chain = 0xA9;
inline constexpr std::int32_t joined_skill = 0xAB;
}  // namespace reaction_kind

// Reaction candidates: passive records of the struck unit, in the order they were collected.
using reaction_candidates_t = std::vector<const info::passiveinf_t*>;
// Granted skills by group (short at 18 of the passive), each skill with its largest level.
using granted_skill_map_t = std::map<std::int16_t, std::map<const info::skillinf_t*, std::int16_t>>;

// Kind 0x8B: true at the first record whose param0 is the skill's id.
data::passive_predicate make_passive_filter_a(const info::skillinf_t& skill);
// Kind 0x7E: each known skill of param1..param3 (up to the first 0x80000000) enters the map of
// the record's group with the record's level (short at 16), the larger level kept.
data::passive_predicate make_passive_filter_b(granted_skill_map_t& granted);
// Kind 0x70: at the first record whose param0 is the skill's id, the action's motion becomes
// param1 (true).
data::passive_predicate make_passive_filter_d(const info::skillinf_t& skill, act::action_t& action);
// Kind 0xA9: at the first record whose param0 is the action's motion, the motion becomes param1.
data::passive_predicate make_passive_filter_e(act::action_t& action);
// Kind 0x8C: collects a record whose rate[index] is 1 or more (no draw), never one of 0 or less
// or NaN (no draw), otherwise when the rate exceeds `xorshift32_canonical` of the generator.
data::passive_predicate make_reaction_chance_filter(std::int32_t index, Xorshift::xorshift_t<32>& generator,
                                                    reaction_candidates_t& candidates);

// The resolver's trigger of a joined skill (kind 0xAB): queues the joining unit's follow-up and
// answers true, or answers false.
using follow_up_trigger_t = std::function<bool(const info::passiveinf_t& record, resolver_share_t& context,
                                               unit::unit_t* second, system_t& system)>;
// Kind 0xAB: hands each record to the trigger with the captured context; its answer ends the
// query when true.
data::passive_predicate make_follow_up_filter(const follow_up_trigger_t& trigger, resolver_share_t& context,
                                              unit::unit_t* second, system_t& system);

// The owner's step that visits every record of a kind (it answers false); the filter hands each
// record to it and answers its answer.
using passive_collect_step_t = std::function<bool(const info::passiveinf_t& record)>;
data::passive_predicate collect_passive_filter(const passive_collect_step_t& step);

// Appends param0 of every record whose param1 is the key.
data::passive_predicate make_key_collector(std::int32_t key, std::vector<std::int32_t>& collected);
// Whether a passive (by its flag word, param0) applies to an effect row; the resolver's own test.
using passive_record_test_t = bool (*)(const info::skillinf_t& record, std::int32_t passive_flags);
// Inserts param1 of every record that does not apply to the row, or that applies while bit 0x10
// of its byte 16 and bit 0x10 of the row's byte 0x51 are both set.
data::passive_predicate make_exclusion_collector(const info::skillinf_t& record,
                                                 std::unordered_set<std::int32_t>& excluded,
                                                 passive_record_test_t applies);

// The ids a unit's passives suppress: `forbidden` outright, `once_only` when the computer
// controller has marked them (outright for any other unit).
struct suppression_sets_t {
  std::set<std::int32_t> forbidden;
  std::set<std::int32_t> once_only;
};
// Fills both sets from the unit's kind-0x57 passives and, for a unit with the AI flag, its kinds
// 0x75, 0xA2, 0xA5 and (for a computer-controlled unit) 0x7A. A kind-0x7A chance is rolled once
// per param0 on the controller's third generator and kept in its chance cache.
suppression_sets_t collect_suppressions(unit::unit_t& unit);
// The key a suppression set is matched against: param1 for kinds 0x57, 0x74 and 0x82, param0 for
// 0x8C and 0x8D, 0 for any other kind or a null entry.
std::int32_t suppression_key(const info::passiveinf_t* record);
// Removes (stable) the candidates the unit's passives suppress: the forbidden set, then the
// once-only set (for a computer-controlled unit: only ids also in its controller's marked set,
// and the controller's memory-used flag is set).
void drop_suppressed_reactions(unit::unit_t& unit, reaction_candidates_t& candidates);

// Stable, ascending by rate[index]; equal rates keep their order.
void sort_candidates_by_rate(reaction_candidates_t& candidates, std::int32_t index);

// The struck unit's reaction candidates in the order the reaction step walks them: a copy of the
// stored generator is taken and the stored one moves on exactly one step (`draw_copy`); the copy
// draws the chances of the kind-0x8C passives (rate[index]), the suppressed ones are dropped, and
// the copy shuffles the rest before `sort_candidates_by_rate`.
reaction_candidates_t order_reaction_candidates(unit::unit_t& struck, std::int32_t index,
                                                Xorshift::xorshift_t<32>& stored);

// Sign 0, or a unit that is not computer-controlled: true, nothing touched. Otherwise the
// controller's memory-used flag is set; a key it has marked needs sign >= 0, any other sign <= 0.
bool ai_memory_allows(unit::unit_t& unit, std::int32_t key, std::int32_t sign);

}  // namespace tovrane::battle::logic
