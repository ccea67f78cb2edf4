// The pose callbacks and the watcher that keeps a motion's request while its token lives.
#include "battle/presentation/callbacks/pose_callbacks.h"

#include <utility>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/facade/interface.h"
#include "core/node/pre_shared.h"
#include "core/services/general_holders.h"
#include "puppet/animation/player.h"

namespace tovrane::Interface {
namespace {

// The pose keep list emptied, then holding `keep` when there is one.
void replace_pose_keep(actor_t& actor, const std::shared_ptr<void>& keep) {
  // Clearing comes first and does not depend on `keep`, so a pose without an object still releases
  // what the previous pose was holding.
  actor.pose_keep.clear();
  if (keep) actor.pose_keep.push_back(keep);
}

}  // namespace

actor_callback_ptr interface_t::keep_alive(const gameid::UNIT_ID unit, std::shared_ptr<void> object) const {
  return make_actor_callback(*impl, unit, [object = std::move(object)](actor_t& actor) {
    // The captured pointer is copied, not moved, so the callback keeps its own reference until it
    // is destroyed as well. A null object is not stored.
    if (object) actor.life_keep.push_back(object);
  });
}

// `b` is used only as a switch: any value other than 0 passes true to the puppet. The unnamed flag
// has no effect.
actor_callback_ptr interface_t::play_animation(const gameid::UNIT_ID unit, const string_t& name, const bool /*flag*/,
                                               std::shared_ptr<void> keep, const std::int32_t a, const std::int32_t b,
                                               const double time) const {
  return make_actor_callback(*impl, unit, [name, keep = std::move(keep), a, b, time](actor_t& actor) {
    if (!name.empty() && actor.puppet) actor.puppet->play(name, a, b != 0, time);
    // This runs even when the name is empty or the actor has no puppet. An empty name with a null
    // `keep` thus leaves the animation alone and only drops the objects held for the last pose.
    replace_pose_keep(actor, keep);
  });
}

actor_callback_ptr interface_t::play_animation_switched(const gameid::UNIT_ID unit, const string_t& name,
                                                        const std::int32_t a, const bool flag, const double time,
                                                        std::shared_ptr<void> keep) const {
  // The fixed 1 is the `b` argument, so this variant always plays with that switch on. `flag` is
  // passed along but `play_animation` ignores it.
  return play_animation(unit, name, flag, std::move(keep), a, 1, time);
}

actor_callback_ptr interface_t::play_motion_code(const gameid::UNIT_ID unit, const std::int32_t code, const double time,
                                                 std::shared_ptr<void> keep) const {
  // The code is looked up when the maker is called, and the name is then copied into the callback.
  // An entry with an empty name plays nothing but still replaces the kept object.
  const motion_entry_t& motion = motion_code_name(code);
  return play_animation(unit, motion.name, false, std::move(keep), motion.option, motion.fixed ? 1 : 0, time);
}

actor_callback_ptr interface_t::animate_and_watch(const gameid::UNIT_ID unit, const std::int32_t code,
                                                  const std::shared_ptr<const void>& token, std::shared_ptr<void> keep,
                                                  const bool flag) const {
  const motion_entry_t& motion = motion_code_name(code);
  // Only a weak reference goes into the callback, so waiting in a chain does not prolong the
  // token's life.
  std::weak_ptr<const void> watched = token;
  implement_t& owner = *impl;
  // `owner` and `motion` are captured by reference, so both the facade's implementation and the
  // motion table entry must outlive the callback. `watched` and `keep` are held by value.
  return make_actor_callback(owner, unit, [&owner, &motion, code, watched = std::move(watched), keep = std::move(keep),
                                           flag](actor_t& actor) {
    // A token that died before the chain got here means the motion is no longer wanted, so no
    // request is made. The pose's kept object is replaced all the same.
    if (actor.puppet && !motion.name.empty() && !watched.expired()) {
      std::shared_ptr<puppet::implement_t::passive_t> request =
          actor.puppet->set_anime(motion.name, code, false, flag, motion.option, motion.fixed);
      // The request is handed over to the watcher together with the weak token, so this callback
      // keeps no reference to it. When the puppet returns no request, there is nothing to watch.
      if (request) pre_shared::make<general::watcher_1_t>(*owner.core, watched, std::move(request));
    }
    replace_pose_keep(actor, keep);
  });
}

// This goes through the actor's own motion switch, with no token and no watcher, and leaves the
// pose keep list untouched.
actor_callback_ptr interface_t::set_passive(const gameid::UNIT_ID unit, const std::int32_t code, const bool on,
                                            const bool restart) const {
  return make_actor_callback(*impl, unit, [code, on, restart](actor_t& actor) { actor.set_motion(code, on, restart); });
}

actor_callback_ptr make_scale_callback(implement_t& owner, const gameid::UNIT_ID unit, const float scale,
                                       const double time) {
  return make_actor_callback(owner, unit, [scale, time](actor_t& actor) { actor.scale_to(scale, time); });
}

actor_callback_ptr make_change_face_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                             const puppet::face_id face) {
  return make_actor_callback(owner, unit, [face](actor_t& actor) {
    // Without a puppet the actor's face handle stays as it is, unlike the case below where the
    // figure or its face table is absent.
    if (!actor.puppet) return;
    puppet::implement_t* const figure = actor.puppet->get();
    if (figure != nullptr && figure->face_table() != nullptr) {
      // The actor stores the returned handle, and the assignment releases the handle of the face
      // shown before.
      actor.face = figure->set_face(face);
    } else {
      actor.face.reset();
    }
  });
}

actor_callback_ptr make_modify_actor_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                              const std::int32_t presentation_id, const float scale,
                                              const float opacity, const std::uint8_t /*flag*/,
                                              const std::int32_t marker) {
  return make_actor_callback(owner, unit, [presentation_id, scale, opacity, marker](actor_t& actor) {
    actor.modify(presentation_id, scale, opacity, marker);
  });
}

actor_callback_ptr make_puppet_event_callback(implement_t& owner, const gameid::UNIT_ID unit) {
  return make_actor_callback(owner, unit, [](actor_t& actor) {
    // The figure, its player and the direct play are tested in that order, since each is reached
    // through the one before. When no direct play is running, the current animation choice is left
    // alone.
    puppet::implement_t* const figure = actor.puppet ? actor.puppet->get() : nullptr;
    if (figure != nullptr && figure->player() != nullptr && figure->player()->direct) figure->select_anime(false);
  });
}

}  // namespace tovrane::Interface
