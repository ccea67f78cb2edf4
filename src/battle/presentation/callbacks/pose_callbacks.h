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

// Appends `object` to the actor's life keep list (nothing for an empty one).
actor_callback_ptr keep_alive(implement_t& owner, gameid::UNIT_ID unit, std::shared_ptr<void> object);

// Plays the animation `name` directly on the puppet (face `a`, fixed when `b` is not 0, at least
// `time` long; `flag` is carried and not read), then replaces the pose keep list with `keep`.
// An empty name or no puppet plays nothing and still replaces the list.
actor_callback_ptr play_animation(implement_t& owner, gameid::UNIT_ID unit, const string_t& name, bool flag,
                                  std::shared_ptr<void> keep, std::int32_t a, std::int32_t b, double time);
// `play_animation` with a fixed face.
actor_callback_ptr play_animation_switched(implement_t& owner, gameid::UNIT_ID unit, const string_t& name,
                                           std::int32_t a, bool flag, double time, std::shared_ptr<void> keep);
// `play_animation` of a motion code's animation with its face option and flag.
actor_callback_ptr play_motion_code(implement_t& owner, gameid::UNIT_ID unit, std::int32_t code, double time,
                                    std::shared_ptr<void> keep);
// Requests the motion's animation (a new request when `flag` is set) and keeps the request in a
// watcher of the scene core while `token` lives; then replaces the pose keep list with `keep`.
// An expired token, an empty animation or no puppet requests nothing.
actor_callback_ptr animate_and_watch(implement_t& owner, gameid::UNIT_ID unit, std::int32_t code,
                                     const std::shared_ptr<const void>& token, std::shared_ptr<void> keep, bool flag);
// Starts or stops the motion's animation request (`actor_t::set_motion`).
actor_callback_ptr set_passive(implement_t& owner, gameid::UNIT_ID unit, std::int32_t code, bool on, bool restart);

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
