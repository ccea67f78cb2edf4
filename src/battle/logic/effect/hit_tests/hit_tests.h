// The hit tests behind the `is_hit` slots of the effects that can miss: whether an attack is
// evaded, a curse or an appraisal resisted, a capture fails, or a piece of equipment stays on.
// Each answers non-zero when the effect failed on the target and keeps every answer it computes
// in the action's hit memo, so that a target met twice by one action gets the same answer and the
// random draws happen once per target and action. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/logic/effect/action_base.h"
#include "data/passive/passive_queries.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::data {
struct item_t;
}

namespace tovrane::info {
struct captureinf_t;
struct passiveinf_t;
struct unitinf_t;
}  // namespace tovrane::info

namespace tovrane::battle::logic {

// The passive kinds the tests ask about.
inline constexpr std::int32_t reaction_evasion_kind = 0x24;
inline constexpr std::int32_t evasion_rate_kind = 0x69;
inline constexpr std::int32_t curse_guard_kind = 0x6B;
inline constexpr std::int32_t warp_guard_kind = 0x88;

// The reaction check's answer that allows no reaction evasion.
inline constexpr std::int32_t reaction_none = 2;

// Codes of `capture_outcome`.
inline constexpr std::int32_t capture_taken = 0;
inline constexpr std::int32_t capture_failed_dying = 1;
inline constexpr std::int32_t capture_failed = -2;
inline constexpr std::int32_t capture_impossible = -1;
inline constexpr std::int32_t capture_no_game_mode = -4;

// The three marks the attack test writes into a target's snapshot, under the snapshot's landed
// members: the reaction was asked, the target evaded by its reaction, or by a passive (the
// resolver's "evaded" and "second evasion" marks).
inline bool& reaction_tested(status_snapshot_t& target) { return target.further_mark_a; }
inline bool& evaded_by_reaction(status_snapshot_t& target) { return target.evaded; }
inline bool& evaded_by_passive(status_snapshot_t& target) { return target.second_evasion; }

// The per-target reaction check of the acting effect (memoised by the effect itself).
using reaction_check_t = std::function<std::int32_t(status_snapshot_t& target)>;

// What a capture of a target yields: the unit id, its capture record and its unit record (either
// may be missing).
struct capture_entry_t {
  std::int32_t id = 0;
  const info::captureinf_t* capture = nullptr;
  const info::unitinf_t* unit = nullptr;
};

// False for p <= 0 (and NaN); otherwise a chance test on the floor's chance stream, which is
// taken for change so the advanced stream is saved.
bool floor_chance(double p);
// The resistance stream of the target's side: side value 0 the first, any other the second.
data::floor_stream_t& resistance_stream(const status_snapshot_t& target);

// Adds one kind-0x69 entry's evasion to `sum`: rate[0] when bit 0 of `selector` is set and it is
// positive, replaced by rate[1] when bit 1 is set and it is larger. Visits every entry.
data::passive_predicate evasion_sum_lambda(double& sum, std::uint8_t selector);
// A kind-0x88 entry guards against a warp when its first parameter is not 0.
bool warp_guard_filter(const info::passiveinf_t& entry);

// 1 when the target evades the attack, else 0. `reaction` is asked only for a target holding a
// kind-0x24 passive. Writes the snapshot's reaction marks.
std::int32_t attack_evasion_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& attack,
                                 const reaction_check_t& reaction);
// 1 when the target resists the curse, else 0.
std::int32_t curse_resist_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& curse);
// Whether an item of the belongings needs identification: an empty record, one whose identified
// bit is clear (unless neither bit is set and its master is of a kind always known).
bool appraisal_candidate(const data::item_t& item);
// 1 when the target resists the appraisal, else 0.
std::int32_t appraise_resist_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& appraise);
// One of the `capture_*` codes; a try that reaches the roll counts in the game data.
std::int32_t capture_outcome(has_is_hit_t& hit, status_snapshot_t& target, const action_t& capture,
                             const capture_entry_t& entry);
// 1 when the equipment effect cannot take hold of the target (not the player, nothing in the
// masked slots that can come off, or resisted), else 0.
std::int32_t equipment_loss_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& action);

}  // namespace tovrane::battle::logic
