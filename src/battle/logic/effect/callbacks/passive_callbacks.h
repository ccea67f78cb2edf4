// The callbacks the effect actions hand to a unit's passive walks (`unit_t::test_passives`: each
// entry of one kind in turn, a true answer stops the walk), with the warp's floor-object
// callback, and the aura scope of the steal. Each keeps references to its
// creator's locals, which outlive the walk, and stores nothing beyond them. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "data/passive/passive_queries.h"
#include "data/random/xorshift.h"

namespace tovrane::info {
struct conditioninf_t;
}

namespace tovrane::battle::act {
class action_t;
}

namespace tovrane::battle::unit {
class lower_t;
class player_unit_t;
class unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The status the kind-0x86 passives take away.
inline constexpr std::int32_t collected_status_id = 0x2400002B;
// The aura kind the steal's scope switches.
inline constexpr std::int32_t steal_aura_kind = 2;

// The shared target-filter test of a unit against a filter word.
using unit_filter_test_t = std::function<bool(const unit::unit_t& unit, std::int32_t filter_word)>;
// The effect's condition adder: adds the condition to its target with the strength, as a
// passive's; true when it was added.
using condition_adder_t = std::function<bool(const info::conditioninf_t& condition, std::int32_t strength)>;
using lower_callback_t = std::function<bool(unit::lower_t& object)>;

// Kinds 6 and 7: the strongest bonus (rate[1] at least 0) and the strongest penalty (below 0), so
// that the damage adds maximum + minimum. Visits every entry.
data::passive_predicate bonus_range_lambda(float& minimum, float& maximum);
// Kind 6: as `bonus_range_lambda` for entries of the attack's element (or any element, INT_MIN)
// whose selector is 1 with category bit 0, or 3 with category bit 1.
data::passive_predicate element_bonus_lambda(std::int32_t element, std::uint32_t categories, float& minimum,
                                             float& maximum);
// Kind 0x2D: stops at the first entry whose filter word (`param0` for units of the same side,
// else `param1`) accepts `unit` as seen from `same_side`, setting `found`.
data::passive_predicate ally_filter_lambda(const unit::unit_t& unit, bool same_side, bool& found,
                                           const unit_filter_test_t& matches);
// Kind 0x13: each entry (only selector 0 unless `any_selector`) rolls its rate of the target's
// side, scaled by its percentage when `scaled`, on `generator`; a success adds `param1` % of the
// damage to `sum`. Visits every entry.
data::passive_predicate drain_roll_lambda(bool any_selector, std::int32_t side, bool scaled,
                                          Xorshift::xorshift_t<32>& generator, double& sum, double damage);
// Kind 0x78: adds each entry's condition with its strength; the first addition turns a result
// code of 0 into 2 (affected) and sets `success`. Visits every entry.
data::passive_predicate hug_condition_lambda(const condition_adder_t& add, std::int32_t& result_code, bool& success);
// Kind 0x72: as the hug's, releasing `held` once a condition is added.
data::passive_predicate bad_condition_lambda(const condition_adder_t& add, std::shared_ptr<void>& held,
                                             bool& success);
// Kind 0x6F: the values of the entries naming the condition being added.
data::passive_predicate condition_bonus_lambda(std::int32_t condition_id, std::int32_t& sum);
// Kind 3: sums the side's rate of the entries guarding against the condition (its id, or any
// condition with flag byte 50 bit 7 for selector INT_MIN); an entry of 1 or more stops the walk
// (entries below 1 never stop it, whatever their sum).
data::passive_predicate condition_guard_lambda(const info::conditioninf_t& condition, std::int32_t side, double& sum);
// Kind 0x86: the status 0x2400002B, once.
data::passive_predicate collect_status_lambda(std::set<std::int32_t>& ids);

// Over the floor objects under the warped player: each visible trap joins the player's
// remembered traps. Visits every object.
lower_callback_t trap_memory_lambda(unit::player_unit_t& player);

// The steal's aura scope: switches the unit's figure aura (kind 2 with the unit's kind-0x77
// scales) on or off in the act action.
std::function<void(bool on)> aura_scope_lambda(act::action_t& action, unit::unit_t& unit);

}  // namespace tovrane::battle::logic
