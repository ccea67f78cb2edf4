// The effect factory: one action object per effect row, its class chosen by the row's effect
// type alone (74 of the types 2 to 91 make one, every other value none); the makers of the
// classes made outside the type switch; the internal rows the resolver adds on its own; and the
// action serial counter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

// The action of `row`, or empty for a type without a class. `item` is the request's first record
// when its effect type is 1, else null. All six inputs go unchanged to the action.
std::unique_ptr<action_t> make_effect(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                      action_context_t& request, const info::skillinf_t& row,
                                      const info::skillinf_t* item);

// The makers of the classes of types 28 and 88 to 91 (the factory calls them too) and of the
// three the resolver makes from its internal rows. `auto_capture_t` keeps the capture flag the
// pointer shows (false for null).
std::unique_ptr<action_t> make_inflict(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                       action_context_t& request, const info::skillinf_t& row,
                                       const info::skillinf_t* item);
template <int N>
std::unique_ptr<action_t> make_reserve(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                       action_context_t& request, const info::skillinf_t& row,
                                       const info::skillinf_t* item);
std::unique_ptr<action_t> make_add_trap_eff(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                            action_context_t& request, const info::skillinf_t& row,
                                            const info::skillinf_t* item);
std::unique_ptr<action_t> make_nothing(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                       action_context_t& request, const info::skillinf_t& row,
                                       const info::skillinf_t* item);
std::unique_ptr<action_t> make_bad_condition(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                             action_context_t& request, const info::skillinf_t& row,
                                             const info::skillinf_t* item);
std::unique_ptr<action_t> make_hug_condition(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                             action_context_t& request, const info::skillinf_t& row,
                                             const info::skillinf_t* item);
std::unique_ptr<action_t> make_auto_capture(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                            action_context_t& request, const info::skillinf_t& row,
                                            const info::skillinf_t* item, const bool* capture);

// The resolver's own effect rows of types 28, 60, 64 and 74, made once on first use and never
// changed: 88 zero bytes but the effect type at 28, bit 5 of byte 84, the integers at 36 to 51
// 0x80000000 and the reals at 52 to 67 NaN. Null for any other type.
const info::skillinf_t* internal_row(std::int32_t type);

// The next action serial: the process-wide counter plus one, stored back; the value after -1
// (all bits set) is 1, so 0 is never taken. Nothing else changes the counter.
std::int32_t next_action_serial();

namespace test {
// Sets the serial counter (0 at start): the next serial is `value` + 1.
void set_action_serial(std::uint32_t value);
// Drops the internal rows (made again on next use) and counts how often they were made.
void reset_internal_rows();
int internal_row_makes();
// A maker `make_effect` asks first (empty: none); what it answers, when not empty, is the row's
// object. Tests set it to work their own effect classes and clear it after.
using effect_maker_t = std::function<std::unique_ptr<action_t>(act::action_t&, status_snapshot_t&, shared_set_t&,
                                                               action_context_t&, const info::skillinf_t&,
                                                               const info::skillinf_t*)>;
effect_maker_t& extra_effect_maker();
}  // namespace test

}  // namespace tovrane::battle::logic
