// The passive caches' generation, the characters' cached maps and the status store's unstored
// caches.
#include "data/state/tables/passive_caches.h"

#include "data/passive/character_passives.h"
#include "data/state/tables/status_store.h"

namespace tovrane::data {
namespace {

// Lets derived passive data go stale in one step: an invalidation moves the counter on, so data
// tagged with an earlier value no longer matches, and clears the caches reachable from here. A
// reset leaves the player status's caches alone.
std::uint32_t generation = 0;

}  // namespace

std::uint32_t passive_generation() { return generation; }

void invalidate_passive_caches() {
  generation = generation == 0xFFFFFFFFu ? 1u : generation + 1;
  drop_character_passive_maps();
  // The table is read directly, without parsing it. In a freshly loaded holder the three caches
  // still have their defaults, so nothing differs and the unparsed bytes stay valid.
  if (status_holder* store = find_status_store()) {
    player_status_t& status = store->table;
    const player_status_t fresh;
    if (status.sight_cache != fresh.sight_cache || status.kind16_bits != fresh.kind16_bits ||
        status.attack_skill != fresh.attack_skill) {
      status.sight_cache = fresh.sight_cache;
      status.kind16_bits = fresh.kind16_bits;
      status.attack_skill = fresh.attack_skill;
      store->valid = 0;
    }
  }
}

void reset_passive_caches() {
  generation = 0;
  drop_character_passive_maps();
}

namespace test {
void set_passive_generation(const std::uint32_t value) { generation = value; }
}  // namespace test

}  // namespace tovrane::data
