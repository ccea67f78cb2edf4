// The actor callbacks that place, turn, hug, swap and warp figures.
#include "battle/presentation/callbacks/actor_callbacks.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/hug.h"
#include "battle/presentation/actor/warp.h"
#include "battle/presentation/chains/factories.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/chains/waits.h"
#include "battle/presentation/commands/afterimages.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/screen_point.h"
#include "battle/stratum/grid.h"

namespace tovrane::Interface {
namespace {

constexpr float one_degree = 0.017453292f;
// The middle of the 1280 x 720 back buffer: the quarters of the screen meet there.
constexpr float screen_middle_x = 1280.0f * 0.5f;
constexpr float screen_middle_y = 720.0f * 0.5f;

// The standing point at `world` (x and z) and `height`, with the cell cached by the marker;
// nothing when the world point has a NaN coordinate.
void stand_on(actor_t& actor, const horizontal_t<int> cell, const D3DXVECTOR3& world, const float height) {
  // The test comes before both writes, so the cached cell and the standing point change together
  // or not at all. `height` is not tested here: callers must pass a usable one, which is why some
  // send theirs through `height_or_ground`.
  if (std::isnan(world.x) || std::isnan(world.z)) return;
  actor.set_cell(cell.x, cell.y);
  actor.set_base_position({world.x, height, world.z});
}

float height_or_ground(const float height) { return std::isnan(height) ? 0.0f : height; }

// The lean for the screen quarter of `point`: back (-1 degree) in the upper left and lower right
// quarters, forward in the others. A NaN coordinate counts as neither left nor top.
float quarter_tilt(const D3DXVECTOR3& point) {
  // A pixel at (300, 200) is left and top, which match, so the lean is -1 degree; (900, 200) is
  // top but not left and gives +1 degree. The exact middle (640, 360) counts as neither, so the
  // two match again and it leans back.
  const D3DXVECTOR3 pixel = project_to_screen(point).pixel;
  const bool left = pixel.x < screen_middle_x;
  const bool top = pixel.y < screen_middle_y;
  return left == top ? -one_degree : one_degree;
}

// The tilt and the direction are independent: either can be applied without the other. The angles
// are stored on the actor first and the holder is touched only afterwards, so an actor without a
// puppet still remembers them.
void face(actor_t& actor, const std::int32_t direction, const bool tilt, const bool apply) {
  puppet::holder_t* const holder = actor.puppet ? actor.puppet->get()->holder() : nullptr;
  const bool keeps = actor.keeps_orientation();
  if (tilt) {
    actor.rest_tilt = quarter_tilt(actor.position);
    if (!keeps && holder != nullptr) {
      holder->facing_offset = actor.rest_tilt;
      // This snap is needed for a call that tilts without a valid direction, since the one at the
      // end is then not reached.
      if (apply) holder->snap_direction();
    }
  }
  // Directions are eighths of a turn; 8 and above (and negative values) are no direction.
  if (static_cast<std::uint32_t>(direction) >= 8u) return;
  // Direction 2 gives 2 * 6.2831855 / 8, about 1.5708 radians or a quarter turn. The unsigned
  // comparison above has already turned away negative values, since -1 converts to 4294967295.
  actor.turn_to(static_cast<float>(direction) * 6.2831855f * 0.125f);
  // The snap has to follow `turn_to`, otherwise the holder would snap to the direction it had
  // before.
  if (apply && !keeps && holder != nullptr) holder->snap_direction();
}

}  // namespace

actor_callback_ptr make_place_actor_callback(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t x,
                                             const std::int32_t y) {
  return make_actor_callback(owner, unit, [x, y](actor_t& actor) {
    // The height is read when the callback runs, so a height change made earlier in the chain is
    // kept.
    stand_on(actor, {x, y}, cell_to_world(x, y), actor.base_position.y);
  });
}

actor_callback_ptr make_height_callback(implement_t& owner, const gameid::UNIT_ID unit, const float height) {
  return make_actor_callback(owner, unit, [height](actor_t& actor) {
    if (std::isnan(height)) return;
    // Only y is replaced; x and z are written back as they are, and the cached cell needs no
    // update because the figure stays over the same ground point.
    actor.set_base_position({actor.base_position.x, height, actor.base_position.z});
  });
}

actor_callback_ptr make_combine_callback(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t x,
                                         const std::int32_t y, const float height) {
  return make_actor_callback(owner, unit, [x, y, height](actor_t& actor) {
    stand_on(actor, {x, y}, cell_to_world(x, y), height_or_ground(height));
  });
}

actor_callback_ptr make_fall_callback(implement_t& owner, const gameid::UNIT_ID unit, const float x, const float y,
                                      const float height) {
  return make_actor_callback(owner, unit, [x, y, height](actor_t& actor) {
    const stratum::grid_fpoint point{x, y};
    // The cell is rounded but the world point is not: (2.4, 3.6) caches cell (2, 4) while the
    // figure stands at 2.4 and 3.6 on the grid.
    stand_on(actor, stratum::float_to_grid_point(point), stratum::fpoint_to_world(point), height_or_ground(height));
  });
}

actor_callback_ptr make_facing_callback(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t direction,
                                        const bool tilt, const bool apply) {
  return make_actor_callback(owner, unit,
                             [direction, tilt, apply](actor_t& actor) { face(actor, direction, tilt, apply); });
}

actor_callback_ptr make_begin_hug_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                           const gameid::UNIT_ID target, const bool at_once) {
  return make_actor_callback(owner, unit, [&owner, target, at_once](actor_t& actor) {
    // The target is looked up when the callback runs, so it may be created after the chain was
    // built. The shared pointer keeps it alive during the call.
    if (const std::shared_ptr<actor_t> hugged = owner.find_actor(target)) actor.hug(*hugged, at_once);
  });
}

actor_callback_ptr make_end_hug_callback(implement_t& owner, const gameid::UNIT_ID unit) {
  return make_actor_callback(owner, unit, [](actor_t& actor) {
    // The actor refers to its hug weakly, so a hug that is already gone fails to lock and nothing
    // happens.
    if (const std::shared_ptr<actor_t::hug_t> hug = actor.current_hug.lock()) hug->end(false);
  });
}

actor_callback_ptr make_hug_target_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                            const gameid::UNIT_ID other) {
  return make_actor_callback(owner, unit, [&owner, other](actor_t& actor) {
    if (const std::shared_ptr<actor_t> hugged = owner.find_actor(other)) actor.hug_at_once(*hugged);
  });
}

actor_callback_ptr make_swap_callback(implement_t& owner, const gameid::UNIT_ID unit, const bool fade_in,
                                      const stratum::grid_fpoint position, std::weak_ptr<const void> watched,
                                      const double duration) {
  // The actor argument goes unused because `swap_t` receives the unit id instead. `owner` is
  // captured by reference and must outlive the callback.
  return make_actor_callback(owner, unit, [&owner, unit, fade_in, position, watched = std::move(watched),
                                           duration](actor_t& /*actor*/) {
    // The swing's centre differs from its end point only in grid y: an end at y 5.0 has its centre
    // at y 4.8.
    const stratum::grid_fpoint centre{position.x, position.y - 0.2f};
    owner.root->push(std::make_shared<swap_t>(owner, unit, fade_in, centre, position, duration, watched));
  });
}

actor_callback_ptr interface_t::place_actor(const gameid::UNIT_ID unit, const std::int32_t x,
                                            const std::int32_t y) const {
  return make_place_actor_callback(*impl, unit, x, y);
}

actor_callback_ptr interface_t::set_facing(const gameid::UNIT_ID unit, const std::int32_t direction, const bool tilt,
                                           const bool apply) const {
  return make_facing_callback(*impl, unit, direction, tilt, apply);
}

actor_callback_ptr interface_t::end_hug(const gameid::UNIT_ID unit) const { return make_end_hug_callback(*impl, unit); }

actor_callback_ptr interface_t::swap(const gameid::UNIT_ID unit, const bool fade_in, const stratum::grid_fpoint position,
                                     std::weak_ptr<const void> watched, const double duration) const {
  return make_swap_callback(*impl, unit, fade_in, position, std::move(watched), duration);
}

std::shared_ptr<driver::node_t> interface_t::warp(const gameid::UNIT_ID unit, std::shared_ptr<warp_t> parameters,
                                                  std::shared_ptr<const void> token) const {
  // The callback dereferences `parameters` without a test, so a null pointer has to be dealt with
  // before it is built.
  if (!parameters) return make_dummy();
  implement_t& owner = *impl;
  // The lambda captures the shared token itself, so the token cannot expire while this callback
  // still exists. Code that waits for the token to go must also let go of the callback.
  return make_actor_callback(owner, unit, [&owner, parameters = std::move(parameters),
                                           token = std::move(token)](actor_t& actor) {
    // The executor is made from the actor only when the callback is reached, so it works from the
    // actor's state at that moment; a null executor ends the warp here.
    std::shared_ptr<warp_t::executor_t> executor = parameters->executor(actor);
    if (!executor) return;
    // The executor moves into the release node behind the wait on the token. That node is what
    // holds it after this lambda returns, so the order of the two nodes decides how long the warp
    // lasts.
    owner.root->push(std::make_shared<wait_watch_t>(owner, token))->push(release_at(owner, std::move(executor)));
  });
}

actor_callback_ptr make_attach_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                        std::weak_ptr<const void> object) {
  return make_actor_callback(owner, unit, [object = std::move(object)](actor_t& actor) {
    if (object.expired()) return;
    // Expired entries are cleared before each addition, which keeps the list from growing with
    // dead pointers. Live duplicates are not looked for: attaching the same object twice leaves
    // two entries.
    std::erase_if(actor.attached, [](const std::weak_ptr<const void>& held) { return held.expired(); });
    actor.attached.push_back(object);
  });
}

}  // namespace tovrane::Interface
