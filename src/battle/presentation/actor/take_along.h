// The actor's take-along holders: values kept in force on an actor exactly as long as some key
// object lives, without the key's owner having to undo them. The stop-passive holder keeps
// freeze requests (the passive animation stops while one lives); the invert-colour holder keeps
// flags in the puppet's colour-inversion list (the newest live one decides). The scene owns each
// holder and drops expired entries from its back every frame; the actor refers to its holders
// weakly, and the next push after a holder has gone makes a new one. Main thread only.
#pragma once

#include <memory>

#include "battle/presentation/actor/actor.h"
#include "core/services/take_along.h"

namespace tovrane::Interface {

// A take-along holder that the scene runs from its making on.
template <class Value>
class attached_holder_t : public core::TAKE_ALONG_HOLDER::take_along_holder_t<Value> {
 public:
  // Whether the scene still runs this holder.
  bool is_attached() const {
    const std::shared_ptr<core::TAKE_ALONG_HOLDER::implement_i> running = node.lock();
    return running && running->check();
  }

  std::weak_ptr<core::TAKE_ALONG_HOLDER::implement_i> node;

 protected:
  void attach(core::core_t& core, std::shared_ptr<core::TAKE_ALONG_HOLDER::holder_i> self) {
    node = core::take_along(core, std::move(self));
  }
};

class actor_t::stop_passive_t : public attached_holder_t<std::shared_ptr<puppet::implement_t::passive_t>> {
 public:
  stop_passive_t(const std::weak_ptr<stop_passive_t>& self, core::core_t& core) { attach(core, self.lock()); }
};

// An inversion entry's value: the flag registered in the puppet's inversion list, and whether it
// inverts.
struct inversion_t {
  std::shared_ptr<bool> inverted;
  bool on = false;
};

class actor_t::invert_color_t : public attached_holder_t<inversion_t> {
 public:
  invert_color_t(const std::weak_ptr<invert_color_t>& self, core::core_t& core) { attach(core, self.lock()); }
};

// What a push adds: on the actor's current puppet (null: none) in the facade's scene, the key
// and whether the entry inverts (or freezes).
struct take_along_push_t {
  puppet::puppet_t* puppet = nullptr;
  implement_t* facade = nullptr;
  std::weak_ptr<const void> key;
  bool on = false;
};

// Appends an entry to the actor's holder behind `holder`, making the holder when there is none
// or the scene no longer runs it; nothing for a key that has gone or without a scene.
void invert_push(std::weak_ptr<actor_t::invert_color_t>& holder, const take_along_push_t& push);
void stop_passive_push(std::weak_ptr<actor_t::stop_passive_t>& holder, const take_along_push_t& push);

// After a reload: drops the entries whose key has gone, wherever they stand, and rebuilds every
// other value on the new puppet.
void invert_reapply(const std::weak_ptr<actor_t::invert_color_t>& holder, puppet::puppet_t& fresh);
void stop_passive_reapply(const std::weak_ptr<actor_t::stop_passive_t>& holder, puppet::puppet_t& fresh);

}  // namespace tovrane::Interface
