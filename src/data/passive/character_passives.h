// The cached passive maps of the player's characters: one for the active character (signed
// value 0 names it) and one per other character id, each built on first request and dropped by
// `invalidate_passive_caches`. A caller keeps its map alive by holding the shared pointer.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "data/item/passives/item_passives.h"

namespace tovrane::data {

using shared_passive_map = std::shared_ptr<const passive_map>;

// The active character's map when `id` equals signed value 0; else the map of `id`.
shared_passive_map character_passive_map(std::int32_t id);
// The active character's map.
shared_passive_map active_character_passive_map();
// Whether `map` is the active character's cached map (queries then default to the player's
// condition passives).
bool is_active_character_map(const passive_map& map);
// Forgets every cached character map (the second step of `invalidate_passive_caches`).
void drop_character_passive_maps();

}  // namespace tovrane::data
