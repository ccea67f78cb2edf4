// Two chance rolls of the resolver and the effects, drawn from the dungeon state's named streams
// only (generator C for the evaded targets, generator D for the configured count), so a battle
// replays them from its seed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/logic/status_snapshot.h"

namespace tovrane::battle::logic {

class action_context_t;

// Whether the data bridge accepts the item at this index of the bag (the equipped-item query).
// The resolver answers it through the bridge, which sits above the logic.
using equipped_item_query_t = std::function<bool(std::int32_t bag_index)>;

// A roll over the targets that evaded the player's plain action: true when an entry of kind 102
// of an evading target succeeds, each entry rolled its count times; a chance of 1 or more
// succeeds without a draw. False at once unless the user is the player with at least 1 HP and
// without passive 12, the request carries no item and no floor object, the action's record has
// bit 1 of byte 83, and the bridge accepts the user's equipped item.
bool evaded_target_roll(const action_context_t& request, const status_snapshot_t& user,
                        const snapshot_list_t& targets, const equipped_item_query_t& accepts_equipped);

// A count in 0 .. min(3, n) set by the battle configuration: entry 228 the chance of any, then
// entries 229-231 the weights of 1, 2 and 3. Every call with n > 0 moves generator D one step.
std::uint32_t roll_config_chance(std::uint32_t n);

}  // namespace tovrane::battle::logic
