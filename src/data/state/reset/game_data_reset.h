// The reset of the whole game state: everything the game data has loaded or cached is thrown
// away, so that each table rebuilds itself from the next game state on first use. Libraries
// above this one join the reset through hooks at their step.
#pragma once

#include <cstdint>
#include <functional>

namespace tovrane::data {

// Runs before a saved game is read back, for a new game and when the script engine resets
// itself whole. Calling it twice equals calling it once. Steps, in order:
//  1 one reference each of the camp's and the battle's process bodies released;
//  2 hooks (the HUD's guide and shared references, the battle backup buffer);
//  3 the latest result; 4 the passive caches; 5 the dungeon state record and the dungeon-visit state;
//  6 the status store with a new game's tables; 7 the master tables (the difficulty cache after its table);
//  8 hooks (the devil list, the battle parameters), the expansion and race-number tables;
//  9 a new request of the storage settings, the game mode back to 0;
//  10 the sound cache and its voice list, the voice table;
//  11 the battle texts, the image and character-code tables, the room and field tables;
//  12 hooks (interface tables); 13 hooks (range, act and motion tables), the battle configuration;
//  14 the level-price table.
void discard_game_data();

// The steps that take hooks.
inline constexpr std::int32_t reset_hook_steps[] = {2, 8, 12, 13};

// Adds a hook at `step` (one of `reset_hook_steps`; false and nothing added otherwise). Hooks of
// one step run in the order they were added. Registered at start-up, on the main thread.
bool add_reset_hook(std::int32_t step, std::function<void()> hook);

namespace test {
// Forgets every hook.
void clear_reset_hooks();
}  // namespace test

}  // namespace tovrane::data
