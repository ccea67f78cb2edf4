// Actor callbacks that put a unit's figure somewhere, turn it, start and end its hugs, swing it
// out of or into sight and warp it. Each runs once when its chain reaches it, does nothing for a
// unit without an actor and finishes at once, so the chain goes on in the same frame. Values are
// copied when a maker is called; tokens are held weakly. Main thread only.
//
// The facade's members `place_actor`, `set_facing`, `end_hug`, `swap` and `warp` make the same
// callbacks (`warp` exists only as a member). `make_attach_callback` ties an object to a figure.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/gameid.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::Interface {

using actor_callback_ptr = std::shared_ptr<actor_callback_t>;

// The cell (x, y) at the actor's present height: its world point by the grid's axis rule, the
// marker's cached cell too. A coordinate of none (-2147483648) changes nothing, the cell neither.
actor_callback_ptr make_place_actor_callback(implement_t& owner, gameid::UNIT_ID unit, std::int32_t x,
                                             std::int32_t y);
// Only the height of the standing point; a NaN height changes nothing.
actor_callback_ptr make_height_callback(implement_t& owner, gameid::UNIT_ID unit, float height);
// The cell (x, y) at `height` (0 when NaN).
actor_callback_ptr make_combine_callback(implement_t& owner, gameid::UNIT_ID unit, std::int32_t x, std::int32_t y,
                                         float height);
// The grid point (x, y) unrounded at `height` (0 when NaN); the cached cell is the nearest one,
// ties to even. A NaN coordinate changes nothing.
actor_callback_ptr make_fall_callback(implement_t& owner, gameid::UNIT_ID unit, float x, float y, float height);

// With `tilt`, the figure leans 1 degree by the screen quarter its drawn point projects into
// (back in the upper left and lower right, forward in the others); a direction 0 to 7 turns it
// to that eighth of a turn (`actor_t::turn_to`), any other leaves the turn. A look that keeps
// its facing (flags bit 3) or a hugging actor records both angles without touching the figure;
// otherwise `apply` makes a model take the new turn at once instead of turning toward it.
actor_callback_ptr make_facing_callback(implement_t& owner, gameid::UNIT_ID unit, std::int32_t direction, bool tilt,
                                        bool apply);

// The actor hops onto the target unit's actor (`at_once`: no hop); nothing without that actor.
actor_callback_ptr make_begin_hug_callback(implement_t& owner, gameid::UNIT_ID unit, gameid::UNIT_ID target,
                                           bool at_once);
// A live hug of the actor lets go with its hop back ("HUG_OFF").
actor_callback_ptr make_end_hug_callback(implement_t& owner, gameid::UNIT_ID unit);
// Any running hug ends at once and the actor clings to the other unit's actor without a hop.
actor_callback_ptr make_hug_target_callback(implement_t& owner, gameid::UNIT_ID unit, gameid::UNIT_ID other);

// A swing out of sight (or, with `fade_in`, into sight) round the point 0.2 cells above
// `position`, ending on `position`, pushed into the root container when reached, so it starts
// where the actor then stands and runs beside the chain that pushed it.
actor_callback_ptr make_swap_callback(implement_t& owner, gameid::UNIT_ID unit, bool fade_in,
                                      stratum::grid_fpoint position, std::weak_ptr<const void> watched,
                                      double duration);

// `object` joins the actor's attached objects, the expired ones dropped first; an object gone
// by then changes nothing.
actor_callback_ptr make_attach_callback(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> object);

}  // namespace tovrane::Interface
