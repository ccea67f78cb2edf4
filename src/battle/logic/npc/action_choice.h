// The action of one computer-controlled unit (an enemy or a valet) for the current turn: its
// usable skills filtered and ordered by its passives and state, tried one after the other with
// their activation chances, the chosen skill's facing and target found, and the action carried
// out through the action resolver, followed by the skill's chained follow-ups. Most draws come
// from working copies of the controller's generators 2 and 3, which advance one step each after
// an action. Main thread, during the NPC phase.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

class warpable_t;

struct action_choice_options {
  std::int32_t facing = -1;  // 0-7 forces the facing
  bool basic_only = false;   // with a forced facing: basic skills only
  bool clear_memory_b = true;
  bool watch_memory_b = true;
};

// Releases the caller's temporary placement of the unit just before an action is carried out.
using reserve_release_t = std::function<void()>;

// The outcome of the first action (non-zero: it took place), or 0 when the unit does nothing.
// `move_mode` 0, 1 or 2 restricts skills by their row flags (2: the unit's extra action);
// `sightless` acts in a fixed facing without a target search; `minimum_list_size` (2 or 3) is the
// candidate count from which the last used skill is dropped (any value but 2 also drops
// candidates of rate 0 or less). `reserve_release` may be null.
std::int32_t choose_npc_action(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::npc_unit_t& unit,
                               unit::unit_t* player, std::int32_t move_mode, warpable_t& warp, bool sightless,
                               reserve_release_t* reserve_release, std::int32_t minimum_list_size,
                               action_choice_options options = {});

// The follow-up of a skill: the first id of its first chained effect row (none when it names the
// skill itself), or its second id; with both known, generator 2 of the controller picks one.
const info::skillinf_t* next_chained_skill(const info::skillinf_t& skill, unit::npc_unit_t& unit);

}  // namespace tovrane::battle::logic
