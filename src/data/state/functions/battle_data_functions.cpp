// The battle-data script functions' bodies.
#include "data/state/functions/battle_data_functions.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <optional>
#include <utility>

#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/item/script_functions/script_numbers.h"
#include "data/progress/level_rules.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/carried_enemies.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "tlib/rounding.h"
#include "tlib/sys/random.h"

namespace tovrane::data {
namespace {

// The player's master record.
constexpr std::int32_t player_unit_id = 10;
// The first signed value of the four floor seeds.
constexpr std::uint32_t first_seed_value = 8;

// Empty until the first reset_game_data or a test seeds it. Later resets go on with the same
// sequence, so each visit gets fresh draws without a new random seed.
std::optional<xorshift128_t>& ResetGenerator() {
  static std::optional<xorshift128_t> generator;
  return generator;
}

// Stays empty until one is installed; reset_game_data then skips this step and carries on.
std::function<void()>& GeneratorTableReset() {
  static std::function<void()> reset;
  return reset;
}

// A stored best never goes down: with 500 stored, 300 leaves 500 and 800 makes it 800.
void RaiseBest(int_map& best, const std::int32_t id, const std::int32_t exp) {
  std::int32_t& entry = best[id];
  entry = std::max(entry, exp);
}

// Every experience of 1 or more raises its best; temporary valets leave.
void RecordBestExperience(int_map& best, valet_table_t& valets) {
  const std::int32_t player_exp = lazy_access(game_tables().player_record).exp;
  // Key 0 holds the player's best. Valets whose master id is 0 are skipped below, so they cannot
  // write into it.
  if (player_exp >= 1) RaiseBest(best, 0, player_exp);
  for (auto it = valets.begin(); it != valets.end();) {
    if (it->second.hidden != 0) {  // a temporary valet
      // erase returns the iterator after the removed valet, so the loop must not advance again.
      // The experience of a temporary valet is not recorded.
      it = valets.erase(it);
      continue;
    }
    if (it->second.master_id != 0 && it->second.level.exp >= 1) {
      RaiseBest(best, it->second.master_id, it->second.level.exp);
    }
    ++it;
  }
}

// The right side is built before the assignment, so the old best level is still readable. Level 40
// with best 55 becomes {1, 55, 0}, and a best level below 1 becomes 1.
void RestartLevel(level_state_t& state) { state = {1, std::max(state.best_level, 1), 0}; }

void RestoreBestExperience(level_state_t& state, int_map& best, const std::int32_t id, const std::int32_t cap) {
  set_level_exp(state, std::max(state.exp, best[id]), cap);
}

}  // namespace

// The best experience must be recorded before any level is touched: a full reset sets the
// experience to 0, and the value reached would otherwise be lost. The same pass removes the
// temporary valets, so the level loop below meets only those that stay.
bool reset_status(const bool full) {
  int_map& best = lazy_change(game_tables().valet_best_exp);
  valet_table_t& valets = valet_table_mut();
  RecordBestExperience(best, valets);
  discard_status_store();
  invalidate_passive_caches();
  level_state_t& player = lazy_change(game_tables().player_record);
  const std::int32_t cap = btconfig_level_cap();
  if (full) {
    RestartLevel(player);
  } else {
    RestoreBestExperience(player, best, 0, cap);
  }
  // A full reset restarts every remaining valet. Otherwise a valet with master id 0 keeps its
  // level and experience, since no best is kept for it.
  for (auto& [id, valet] : valets) {
    if (full) {
      RestartLevel(valet.level);
    } else if (valet.master_id != 0) {
      RestoreBestExperience(valet.level, best, valet.master_id, cap);
    }
  }
  reset_active_valets();
  return true;
}

bool reset_game_data() {
  std::optional<xorshift128_t>& generator = ResetGenerator();
  if (!generator) {
    random_seed_t seed;
    make_random_seed(seed);
    generator = xorshift128_t{seed.words[0], seed.words[1], seed.words[2], seed.words[3]};
  }
  for (std::uint32_t n = first_seed_value; n < first_seed_value + 4; ++n) {
    // The cast keeps the draw's 32 bits, so 0xFFFFFFFF is stored as -1.
    set_ivalue(n, static_cast<std::int32_t>(xorshift128_step(*generator)));
  }
  // A copy runs, so the installer may replace itself meanwhile.
  if (const std::function<void()> reset = GeneratorTableReset()) reset();
  discard_battle_state();
  discard_carried_enemies();
  global_object_install(nullptr);
  return true;
}

void set_generator_table_reset(std::function<void()> reset) { GeneratorTableReset() = std::move(reset); }

void test_status(const test_status_t& values) {
  level_state_t& player = lazy_change(game_tables().player_record);
  compute_level_result(player, values.player_level, btconfig_level_cap(), true);
  status_holder& store = status_store();
  player_status_t& status = player_status_for_change(store);
  // The base HP is the master's own first base value: a growth record holds only shares and
  // increments, no base values.
  if (const info::unitinf_t* const master = info::unitinf_find(player_unit_id)) {
    // A base of 120 at ratio 0.5 gives 60, and a ratio of 0 still leaves 1 HP. Without a master
    // record the HP keeps its value, while the fields below are set all the same.
    status.hp = std::max(1.0, static_cast<double>(master->base_stat(0)) * values.player_hp_ratio);
  }
  status.mp = values.mp;
  status.tp = values.tp;
  status.gauge = static_cast<float>(values.gauge);
  for (auto& [id, valet] : valet_table_mut()) {
    // The entry with id 0 keeps its level and gets no status change.
    if (id == 0) continue;
    set_valet_record_level(valet, values.valet_level, true);
    valet_status_t& valet_status = valet_status_for_change(store, valet_status_entry(store, id));
    // Below 1.0 the ratio takes a share of the maximum, never under 1 HP: a maximum of 400 at 0.25
    // gives 100. From 1.0 upward DBL_MAX is stored and the maximum is not looked up.
    valet_status.hp = values.valet_hp_ratio < 1.0 ? std::max(1.0, valet_max_hp(id) * values.valet_hp_ratio) : DBL_MAX;
  }
}

bool player_exists(const std::int32_t id) { return valet_active_map(game_tables().player_table).contains(id); }

void reset_active_valets() { lazy_reset(game_tables().valet_active); }

bool store_shortcut(const std::int32_t slot, const std::int64_t entry) {
  shortcut_row& row = lazy_change(game_tables().shortcuts);
  if (slot < 0 || static_cast<std::size_t>(slot) >= row.size()) return false;
  row[static_cast<std::size_t>(slot)] = entry;
  return true;
}

int BTL_AddValet(lua_State* const state) {
  // The argument has to be read before the stack is emptied. lua_isnumber also accepts numeric
  // strings, so "12" counts as 12; anything else becomes 0, which adds nothing.
  const std::int32_t id = lua_isnumber(state, 1) ? saturate_to_int32(lua_tonumber(state, 1)) : 0;
  lua_settop(state, 0);
  std::int32_t answer = 0;
  bool added = false;
  // A valet already present answers its id and false, a new one its id and true. Id 0 or a refused
  // insertion answers 0 and false.
  if (id != 0 && valet_exists(id)) {
    answer = id;
  } else if (id != 0 && valet_table_emplace(id, INT_MAX).second) {
    answer = id;
    added = true;
  }
  lua_pushinteger(state, answer);
  lua_pushboolean(state, added ? 1 : 0);
  return 2;
}

int BTL_GetZakoLevel(lua_State* const state) {
  lua_settop(state, 0);
  lua_pushinteger(state, 0);
  lua_pushinteger(state, 0);
  // Must equal the number of values pushed, since Lua takes that many results from the top of the
  // stack.
  return 2;
}

int BTL_GetReminiscenceNumbers(lua_State* const state) {
  lua_settop(state, 0);
  // Each call makes a new table, so a script that changes one does not affect later answers.
  lua_newtable(state);
  return 1;
}

namespace test {
// Replaces the generator whether or not it was seeded. The next reset_game_data finds it filled
// and draws no random seed, which makes values 8 to 11 repeatable.
void seed_reset_generator(const std::array<std::uint32_t, 4>& seed) {
  ResetGenerator() = xorshift128_t{seed[0], seed[1], seed[2], seed[3]};
}
}  // namespace test

}  // namespace tovrane::data
