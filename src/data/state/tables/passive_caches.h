// The passive caches' generation: holders of derived passive caches compare it with the value
// they were built at. It starts at 0 ("never built"), rises by 1 with every invalidation and
// wraps from 0xFFFFFFFF to 1, so 0 never recurs. Main thread only.
#pragma once

#include <cstdint>

namespace tovrane::data {

std::uint32_t passive_generation();
// Raises the generation, drops the characters' cached passive maps and sets the player
// status's unstored caches back to {0, -1, 0} (its stored form goes stale only when they
// differed).
void invalidate_passive_caches();
// The new-game state: generation 0, no cached character maps.
void reset_passive_caches();

namespace test {
void set_passive_generation(std::uint32_t generation);
}  // namespace test

}  // namespace tovrane::data
