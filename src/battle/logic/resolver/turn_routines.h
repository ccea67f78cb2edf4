// The routines around one unit's turn step: the turn-tracking reset, an action request of a party
// unit or a floor object carried out through the resolver (twice for a double-action skill, with
// the two act orders' motions marked), and the automatic item use a unit's equipped item asks
// for. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::info {
struct skillinf_t;
struct unitinf_t;
}  // namespace tovrane::info
namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class action_context_t;
struct mischance_t;
struct follow_up_record_t;

// The motion of an act order of a double action before it is marked.
inline constexpr std::int32_t double_action_motion = 0x23000001;

// A new turn for the turn-tracking record: both counters + 1, the flag cleared, the map emptied;
// the player's turn set (`player_unit_t::marks`) emptied too. `player` may be null (the battle's
// player unit is then taken).
void reset_turn_tracking(system_t* system, unit::unit_t* player);

// When exactly one order followed the first `count` and it is the act order of `user` with the
// double-action motion: its motion becomes 0x23020000 (skill row byte 85 bit 0 and byte 86 bit 3)
// or 0x23020002, plus 1 for the second action. False and nothing changed otherwise.
bool mark_double_action(order_list& orders, const unit::unit_t& user, std::size_t count, bool first);

// A performance of a request with a mischance (none: the performer's own) and the action flags;
// its result, 0 when nothing happened.
using perform_use_t = std::function<std::int32_t(const mischance_t*, std::uint8_t flags)>;

// The double use of a request: the first performance with `first_mischance`, then, while the user
// stands and no battle result is pending, a second with a fresh mischance whose confusion is
// cleared; both act orders' motions marked. Answers the second performance's result when it did
// something, else the first's (0: nothing happened and there was no second use).
std::int32_t perform_double_use(order_list& orders, unit::unit_t& user, action_context_t& request,
                                const mischance_t* first_mischance, const perform_use_t& perform);

// The request carried out for the unit (`request.automatic` is left set): 1 the unit acted and
// stands where it stood, -1 its cell changed (a warp or a push), 0 nothing happened. A skill with
// byte 82 bit 7 acts twice while its user lives and no battle result is pending.
std::int32_t run_unit_action(order_list& orders, unit::unit_t& unit, action_context_t& request,
                             const mischance_t* mischance,
                             std::unique_ptr<follow_up_record_t>* follow_up_record_out, bool user_flag);
// The turn-tracking reset for the player's unit, then `run_unit_action` without a mischance.
std::int32_t run_unit_action_reset(order_list& orders, unit::unit_t& player, action_context_t& request,
                                   std::unique_ptr<follow_up_record_t>* follow_up_record_out, bool user_flag);
// A floor object's effect on the player's unit: the reset, then the request of a floor-object
// source carried out.
std::int32_t run_trap_action(order_list& orders, unit::unit_t& player, std::int32_t source_id,
                             const info::unitinf_t* source_info, const info::skillinf_t& skill, bool takes_hold);

// The automatic use of the unit's equipped item: the unit faces away while the data bridge
// chooses the use (`system_services_t::choose_item_use`), and the use is carried out for the
// chosen user. The facing is always restored; true when the use took place.
bool auto_item_action(order_list& orders, unit::unit_t& unit);

}  // namespace tovrane::battle::logic
