// The action resolver: one action of one unit on the battle floor (a skill, an item use, a thrown
// item or a trap's effect) carried out from its request to its act order. It decides what the
// action reaches, makes the effect objects, lets them work on each target and records everything
// as one act order appended to the caller's list; the units, floor and controllers are already
// changed when it returns. Main thread only; never re-entered for one request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/targets/target_area.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class action_context_t;
class warping_t;
struct mischance_t;

// Called at the end with the act order's subjects.
using subject_hook_t = std::function<void(std::vector<act::subject_t>)>;

// What `perform_action` answers.
inline constexpr std::int32_t action_reached_nothing = 0;  // nothing reached and not wide: no cost
inline constexpr std::int32_t action_took_place = 1;
inline constexpr std::int32_t action_one_more_step = 2;  // an effect asked for one more step

// Action flags (input 10).
inline constexpr std::uint8_t action_flag_announce = 0x01;
inline constexpr std::uint8_t action_flag_single = 0x02;
inline constexpr std::uint8_t action_flag_second = 0x04;  // with the announce bit: costs nothing

// Carries the action out. `orders` receives the act order at the end; `action_out` a copy of it
// as soon as it is made; `mischance` null asks the mischance test; `forced` 1 makes the action
// take place without a target; `follow_up_out` the follow-up query's answer; `follow_up_record_out`
// the follow-up record an effect left; a `given_target` skips the target evaluation; the passive
// switches: 0 the user's own entries count when it holds the passive, 1 they count, else none.
std::int32_t perform_action(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::unit_t& user,
                            bool user_flag, action_context_t& request, const mischance_t* mischance,
                            std::int32_t forced, std::int32_t user_mode, std::int32_t* follow_up_out,
                            const std::uint8_t* action_flags, const void* unused,
                            std::unique_ptr<follow_up_record_t>* follow_up_record_out,
                            const std::shared_ptr<unit::unit_t>& given_target, const std::shared_ptr<warping_t>& warp,
                            std::int32_t passive116_switch, std::int32_t passive130_switch,
                            const subject_hook_t& subject_hook);

// The player's own action (action flags with the announce and single bits, user mode 0, forced
// from bit 6 of the skill row's byte 87): the orders it gives.
std::int32_t perform_player_action(order_list& orders, unit::unit_t& player, action_context_t& request,
                                   std::unique_ptr<follow_up_record_t>* follow_up_record_out = nullptr);

// ---- The stages' own steps, shared with their tests ----

// The announcement of stage 2 (the line is appended to the act order at moment 0). Answers
// what it leaves for later: the deferred line (byte 87 bit 7) and the held item-use line.
struct announcement_t {
  bool deferred = false;
  std::int32_t use_text = 0;  // the item-use line held for the item steps
};
announcement_t announce_action(act::action_t& action, unit::unit_t& user, const action_context_t& request);

// The focus of stage 4 over the target records: the focus rectangle and cells on the act order
// and the affected units (empty when the focus has no unit or there is no record).
struct focus_inputs_t {
  unit::unit_t& user;
  std::shared_ptr<unit::unit_t> aim;  // the live aim, or none
  bool prefers_units = false;         // a valet or a foe: records of object-like units only go
};
area_unit_list choose_focus(act::action_t& action, target_area_list& records, const focus_inputs_t& inputs);

// Whether a unit is object-like (bit 1 of byte 70 of its info record).
bool is_object_like(const unit::unit_t& unit);

}  // namespace tovrane::battle::logic
