// The player characters' cached passive maps.
#include "data/passive/character_passives.h"

#include <unordered_map>

#include "data/passive/unit_passives.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::data {
namespace {

// Builds passive maps on first request and shares them until drop_character_passive_maps empties
// both caches. The active character, whose id is get_signed(0), has a slot that does not record
// that id, so a change of the value needs a drop before the next request.
struct character_caches {
  shared_passive_map active;
  std::unordered_map<std::int32_t, shared_passive_map> by_id;
};

character_caches& Caches() {
  static character_caches caches;
  return caches;
}

shared_passive_map Build(const std::int32_t id) {
  auto map = std::make_shared<passive_map>();
  fill_character_passives(*map, id);
  return map;
}

}  // namespace

shared_passive_map active_character_passive_map() {
  character_caches& caches = Caches();
  if (!caches.active) caches.active = Build(get_signed(0));
  return caches.active;
}

shared_passive_map character_passive_map(const std::int32_t id) {
  if (id == get_signed(0)) return active_character_passive_map();
  shared_passive_map& cached = Caches().by_id[id];
  if (!cached) cached = Build(id);
  return cached;
}

// Compares addresses, not contents, so a copy or a map handed out before a drop is not the active
// one.
bool is_active_character_map(const passive_map& map) {
  const shared_passive_map& active = Caches().active;
  return active && active.get() == &map;
}

void drop_character_passive_maps() {
  character_caches& caches = Caches();
  caches.active.reset();
  caches.by_id.clear();
}

}  // namespace tovrane::data
