// The death stagings.
#include "battle/act/orders/death_staging.h"

#include <functional>
#include <utility>

#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"
#include "data/info/unit_records.h"
#include "script/variables/script_variables.h"

namespace tovrane::battle::act {

namespace {

constexpr std::int32_t effect_seized = 31;
// A death's reason without the dead pose.
constexpr dead_reason reason_no_pose = static_cast<dead_reason>(3);

// The fade-out (at once when `gone`), then the token's release.
push_handle_t finish_death(Interface::interface_t& iface, push_handle_t r, const gameid::UNIT_ID figure,
                           const bool gone, std::shared_ptr<int> token) {
  // The release comes behind the fade-out, so the token, and the pose that lasts as long as it,
  // holds until the figure has gone.
  return r->push(iface.dead(figure, gone))->push(Interface::release_at(*iface.impl, std::move(token)));
}

// The dead pose's length, and half a second more unless `short_wait`.
push_handle_t wait_for_pose(Interface::interface_t& iface, const push_handle_t& r, const gameid::UNIT_ID figure,
                            const bool short_wait) {
  // The length is asked for while the chain is built, not when the wait begins. A pose of 1.2
  // seconds gives a wait of 1.7, or 1.2 with `short_wait`.
  const double length = iface.motion_length_by_code(figure, dead_motion_code);
  return r->push(iface.wait_time(short_wait ? length : length + 0.5));
}

}  // namespace

death_waits_t death_waits_of(const std::int32_t kind_id) {
  const info::unitinf_t* const record = info::unitinf_find(kind_id);
  // A kind without a record goes straight to the fade-out, since both waits stay false.
  if (record == nullptr) return {};
  return {(record->flags3() & 0x04u) != 0, (record->flags2() & 0x20u) != 0};
}

void push_dead_pose(Interface::interface_t& iface, driver::has_push_t& node, const gameid::UNIT_ID figure,
                    const std::shared_ptr<int>& token) {
  node.push(iface.animate_and_watch(figure, dead_motion_code, token, nullptr, false))
      ->push(iface.keep_alive(figure, token));
}

// Builds one main chain in `r` and hangs the pose and the effect beside it, so neither holds up
// the fade-out. With `gone` the pose, the hook and the wait drop out, but effect 31 still shows.
push_handle_t stage_death(Interface::interface_t& iface, const push_handle_t& after, const gameid::UNIT_ID figure,
                          const std::int32_t param, const h_rect_t<int>& cell, const bool no_hook, const bool killed,
                          const bool gone, std::shared_ptr<int> token, const dead_reason reason,
                          const bool wait_motion, const bool short_wait) {
  push_handle_t r = after;
  if (!gone) {
    // Pushed on `after` itself, not on `r`, so the pose starts together with the hook instead of
    // behind it.
    if (reason != reason_no_pose) push_dead_pose(iface, *after, figure, token);
    if (!no_hook) {
      // Reason 0 with `killed` false runs "kill" with result 0; reasons 2, 3 and 5 run "seize"
      // with result 0.
      const bool result = reason <= 0 ? killed : (reason == 1 || reason == 4);
      // Captures by value, because the function can be called after this method has returned.
      std::function<void()> set_variables = [param, result] {
        script::set_script_var("BtlParam", param);
        script::set_script_var("BtlResult", result ? 1 : 0);
      };
      r = r->push(Interface::queue_entry(*iface.impl, reason <= 0 ? u"kill" : u"seize", std::move(set_variables), {}))
              ->push(iface.wait_adv());
    }
    // The wait starts only when the hook is done: a hook of 2 seconds and a pose of 1 second put
    // the fade-out at 3.5 seconds, or 3 with `short_wait`.
    if (wait_motion) r = wait_for_pose(iface, r, figure, short_wait);
  }
  if (reason == 4 || reason == 5) r->push(iface.effect(effect_seized, cell, figure, cell));
  return finish_death(iface, r, figure, gone, std::move(token));
}

// Starts no pose itself; a caller that wants one pushes it first with the same token.
push_handle_t stage_death_tail(Interface::interface_t& iface, const push_handle_t& after, const gameid::UNIT_ID figure,
                               const bool gone, std::shared_ptr<int> token, const bool wait_motion,
                               const bool short_wait) {
  push_handle_t r = after;
  if (!gone && wait_motion) r = wait_for_pose(iface, r, figure, short_wait);
  return finish_death(iface, r, figure, gone, std::move(token));
}

}  // namespace tovrane::battle::act
