// The stagings of a unit's death, shared by the death orders and the action builder. A token
// keeps the dead pose playing until the chain lets it go; the script hook "kill" or "seize" runs
// with "BtlParam" and "BtlResult" set first, and the chain waits until it has run; the figure
// then fades out and is removed. `wait_motion` waits for the dead pose's length first (half a
// second more unless `short_wait`).
#pragma once

#include <cstdint>
#include <memory>

#include "battle/act/order.h"
#include "battle/act/views.h"
#include "battle/gameid.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::act {

// The motion code of the dead pose ("DEAD").
inline constexpr std::int32_t dead_motion_code = 7;

// How long a death waits for its pose, from the unit record of its kind (byte 70 bit 4: wait for
// it; byte 69 bit 0x20: no extra half second); neither without a record.
struct death_waits_t {
  bool wait_motion = false;
  bool short_wait = false;
};
death_waits_t death_waits_of(std::int32_t kind_id);

// Beside `node`: the dead pose, playing while `token` lives, and the token handed to the actor,
// which keeps it for its life.
void push_dead_pose(Interface::interface_t& iface, driver::has_push_t& node, gameid::UNIT_ID figure,
                    const std::shared_ptr<int>& token);

// Unless `gone`: the dead pose beside the chain (not for reason 3), the hook (unless `no_hook`:
// "kill" for a reason of 0 or less with "BtlResult" `killed`, else "seize" with 1 for reasons 1
// and 4) and the pose's wait; effect 31 beside the chain for reasons 4 and 5; then the fade-out
// (at once when `gone`) and the token's release. Answers the last node.
push_handle_t stage_death(Interface::interface_t& iface, const push_handle_t& after, gameid::UNIT_ID figure,
                          std::int32_t param, const h_rect_t<int>& cell, bool no_hook, bool killed, bool gone,
                          std::shared_ptr<int> token, dead_reason reason, bool wait_motion, bool short_wait);
// The end of a death without pose or hook: the pose's wait (unless `gone`), the fade-out and the
// token's release. Answers the last node.
push_handle_t stage_death_tail(Interface::interface_t& iface, const push_handle_t& after, gameid::UNIT_ID figure,
                               bool gone, std::shared_ptr<int> token, bool wait_motion, bool short_wait);

}  // namespace tovrane::battle::act
