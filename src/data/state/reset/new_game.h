// The new-game state of the persistent tables.
#pragma once

namespace tovrane::data {

// Every table back to its defaults (parsed, stored form stale), the item containers with their
// limits and no item selected, the player record 1, 1, 0, no valets, the chance streams
// reseeded, the shortcuts 0, the latest result -1, 0, 0, false, the passive generation 0; then
// signed values 13 = 1, 5 = 2 and 14 = "SpiritInit"'s answer (at least 1).
void new_game_setup();

}  // namespace tovrane::data
