// Actor callbacks that change what a unit's puppet shows: named animations and motion poses,
// objects kept as long as the actor or its pose, motion requests, the timed scale, the face and
// the look. Each runs once when its chain reaches it and does nothing for a unit without an
// actor. Values are copied when a maker is called; tokens are held weakly. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/gameid.h"
#include "battle/presentation/commands/actor_command.h"
#include "puppet/face/face_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

using actor_callback_ptr = std::shared_ptr<actor_callback_t>;

// The facade's own pose callbacks (`keep_alive`, `play_animation`, `play_animation_switched`,
// `play_motion_code`, `animate_and_watch`, `set_passive`) are members of `interface_t`.

// The timed scale (`actor_t::scale_to`).
actor_callback_ptr make_scale_callback(implement_t& owner, gameid::UNIT_ID unit, float scale, double time);
// Shows `face` while the actor keeps the handle; a puppet without a face table gets an empty one.
actor_callback_ptr make_change_face_callback(implement_t& owner, gameid::UNIT_ID unit, puppet::face_id face);
// Changes the look (`actor_t::modify`); `flag` is carried and not read.
actor_callback_ptr make_modify_actor_callback(implement_t& owner, gameid::UNIT_ID unit, std::int32_t presentation_id,
                                              float scale, float opacity, std::uint8_t flag, std::int32_t marker);
// Ends the puppet's direct play, handing back to its animation requests; nothing otherwise.
actor_callback_ptr make_puppet_event_callback(implement_t& owner, gameid::UNIT_ID unit);

}  // namespace tovrane::Interface
