// The floor generator: picks the room record of a floor key and builds the floor from a 16-byte
// seed, as rooms and passages (mode 0) or as one room of a chosen size (other modes).
#pragma once

#include <cstdint>

#include "battle/stratum/floor.h"
#include "tlib/sys/random.h"

namespace tovrane::stratum {

struct floor_size_t {
  std::int32_t width = 0, height = 0;
};

// Builds the holder's floor. `size_out` (may be null) gets the one-room floor's size, (0, 0)
// for mode 0. False when the holder already has a floor or the build failed.
bool make_rogue_generator(floor_holder_t& holder, const xorshift128_t* seed, draw::container_t* draw_nodes,
                          advancer::container_t* advancer_nodes, std::int32_t mode, std::int32_t key,
                          floor_size_t* size_out);

// Rooms and passages from the key's layout (the default layout without a record). The seed
// becomes the global random state; a failing stage logs its line and throws "rouge map error.".
void CreateRogueMap(ROGUE::CRogueMap& map, std::int32_t key, const xorshift128_t& seed);
// One room of w x h floor cells inside a border of 2 cells (3 below); no draw.
void CreateFixedMap(ROGUE::CRogueMap& map, std::int32_t w, std::int32_t h);

// The one-room floor's size of a mode: the key's record's fixed size (mode 1), a size drawn from
// battle configuration entries 87-90 (mode 2), else 21 x 15; 21 x 15 without a record.
floor_size_t fixed_floor_size(std::int32_t mode, std::int32_t key, const xorshift128_t& seed);

}  // namespace tovrane::stratum
