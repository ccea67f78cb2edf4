// The battle logic's named shuffles, each the one uniform shuffle (Fisher-Yates from the second
// element, j uniform in [0, i] by the generator's draw below a bound, swap when j != i) on the
// generator its callers hold. Fewer than two elements draw nothing. A caller whose stored
// generator may move only one step per use shuffles on `draw_copy` of it.
#pragma once

#include <cstdint>
#include <ranges>

#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift.h"

namespace tovrane::battle::logic {

// A cell where a summoned unit may stand, and the direction it would face.
struct candidate_cell_t {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t facing = 0;
  friend bool operator==(const candidate_cell_t&, const candidate_cell_t&) = default;
};

// The summons' candidate cells (`candidate_cell_t`), on a 32-bit stream of the floor state.
template <std::ranges::random_access_range Range>
void shuffle_cells(Range&& cells, Xorshift::xorshift_t<32>& generator) {
  Xorshift::uniform_shuffle(cells, generator);
}

// Ids or record pointers on a 64-bit generator (a unit's or its controller's).
template <std::ranges::random_access_range Range>
void shuffle_ids(Range&& ids, Xorshift::xorshift_t<64>& generator) {
  Xorshift::uniform_shuffle(ids, generator);
}

// The resolver's reaction candidates (passive-record pointers), on its copy of the reaction
// generator.
template <std::ranges::random_access_range Range>
void shuffle_candidates(Range&& candidates, Xorshift::xorshift_t<32>& generator) {
  Xorshift::uniform_shuffle(candidates, generator);
}

// A neutral unit's drop candidates ({weight, kind id}), on the floor state's drop stream.
template <std::ranges::random_access_range Range>
void shuffle_drop_candidates(Range&& candidates, Xorshift::xorshift_t<32>& generator) {
  Xorshift::uniform_shuffle(candidates, generator);
}

// The action choice's candidates, on a copy of the controller's third generator. Each j is a
// 32-bit output e accepted when e / k < m / k or m % k = k - 1 (m = 2^32 - 1), j = e % k.
template <std::ranges::random_access_range Range>
void shuffle_action_candidates(Range&& candidates, Xorshift::xorshift_t<64>& generator) {
  Xorshift::uniform_shuffle(candidates, generator);
}

}  // namespace tovrane::battle::logic
