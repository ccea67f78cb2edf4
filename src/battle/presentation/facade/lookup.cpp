// Finding actors by unit id through the two one-entry caches, the scope's target and the
// regard's idle state.
#include "battle/presentation/facade/interface.h"

namespace tovrane::Interface {

std::shared_ptr<actor_t> implement_t::find_actor(const gameid::UNIT_ID id) {
  if (id == gameid::UNIT_NONE) return {};
  if (cache_a.id == id) {
    if (std::shared_ptr<actor_t> hit = cache_a.actor.lock()) return hit;
  }
  if (cache_b.id == id) {
    if (std::shared_ptr<actor_t> hit = cache_b.actor.lock()) {
      std::swap(cache_a, cache_b);
      return hit;
    }
  }
  const auto found = actors.find(id);
  if (found == actors.end()) return {};
  // An expired entry is passed over, never cleared: it is simply overwritten here.
  if (cache_a.id != gameid::UNIT_NONE) cache_b = cache_a;
  cache_a = {id, found->second};
  return found->second;
}

void implement_t::set_scope_target(const gameid::UNIT_ID id) {
  if (std::shared_ptr<actor_t> actor = find_actor(id)) scope_target = actor;
}

void implement_t::end_regard() { regard.reset(); }

bool implement_t::regard_idle() {
  if (regard.expired()) return false;
  while (!regard_blockers.empty() && regard_blockers.back().expired()) regard_blockers.pop_back();
  return regard_blockers.empty();
}

}  // namespace tovrane::Interface
