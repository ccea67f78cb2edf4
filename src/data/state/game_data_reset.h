// The reset of the whole game state: everything the game data has loaded or cached is thrown
// away, so that each table rebuilds itself from the next game state on first use.
#pragma once

namespace tovrane::data {

// Runs before a saved game is read back, for a new game and when the script engine resets
// itself whole. Calling it twice equals calling it once. In order: the latest result, the
// passive caches, the dungeon state record and the dungeon-visit state, the status store with a new game's tables, the master tables (the difficulty
// cache after its table), a new request of the storage settings with the game mode back to 0, the battle texts and the battle configuration.
void discard_game_data();

}  // namespace tovrane::data
