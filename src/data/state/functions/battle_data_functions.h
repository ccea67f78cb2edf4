// The bodies of the script functions that reset and carry battle data between dungeon visits:
// levels and experience set back from the best experience, the per-visit seeds, test levels,
// valets added or made inactive, shortcuts, and the Lua functions the battle's helpers register.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <lua.hpp>

namespace tovrane::data {

// The best experience is raised to every current experience and temporary valets leave; the
// status store is made afresh and the passive caches invalidated. With `full` every level
// record becomes {1, best level, 0}; otherwise each experience is brought up to its best and the
// level follows (cap: configuration entry 6). The active set is emptied. True.
bool reset_status(bool full);

// Stores four draws of this reset's own generator (seeded once per run) into signed values 8 to
// 11, clears the battle logic's generator table and discards the dungeon state record and the
// dungeon-visit state. True.
bool reset_game_data();
// The clearing of the battle logic's generator table, installed by the battle system (empty
// removes it).
void set_generator_table_reset(std::function<void()> reset);

// The test set-up's nine numbers; the fifth and sixth are not used.
struct test_status_t {
  std::int32_t player_level = 1;
  double player_hp_ratio = 1.0;
  std::int32_t mp = 0;
  double gauge = 0.0;
  double unused5 = 0.0;
  double unused6 = 0.0;
  std::int32_t tp = 0;
  std::int32_t valet_level = 1;
  double valet_hp_ratio = 1.0;
};
// Sets the player's level, HP, mp, tp and gauge, and every valet's level and HP.
void test_status(const test_status_t& values);

// Whether the id is one of the present players ("exist").
bool player_exists(std::int32_t id);
// The active set emptied (parsed, stored form stale).
void reset_active_valets();
// The entry written into its slot (0 to 9) of the shortcut row, whose stored form goes stale;
// false for any other slot.
bool store_shortcut(std::int32_t slot, std::int64_t entry);

// Lua functions registered as globals by the battle system's helpers. Each empties the stack
// before pushing its results.
// (id) -> id or 0, whether it was added.
int BTL_AddValet(lua_State* state);
// () -> 0, 0. Serves both `_BTL_GetDungeonReminiscences` and `BTL_GetZakoLevel`.
int BTL_GetZakoLevel(lua_State* state);
// () -> an empty table.
int BTL_GetReminiscenceNumbers(lua_State* state);

namespace test {
// The generator of `reset_game_data`, seeded with `seed` from here on.
void seed_reset_generator(const std::array<std::uint32_t, 4>& seed);
}  // namespace test

}  // namespace tovrane::data
