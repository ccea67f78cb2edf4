// The level-price progression: what each level costs, from configuration entries 10 (number of
// levels), 11 (price of the top level), 12 (factor) and 13 (addend). The build-up and the
// imported builds' level prices read the same table. Built on first use; the game-data reset
// empties it so that the next use follows the configuration then loaded. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::data {

// The most levels the table covers, whatever entry 10 asks for.
inline constexpr std::int32_t level_price_level_limit = 32767;

// Index k is the price of reaching level k from level k - 1: index 0 holds 0, index N the top
// price, and each lower price is trunc((price above × factor + addend) / 10) × 10. The
// reference stays valid until `discard_level_price_table`.
const std::vector<std::int32_t>& level_price_table();

// Forgets the table; the next use builds it again.
void discard_level_price_table();

}  // namespace tovrane::data
