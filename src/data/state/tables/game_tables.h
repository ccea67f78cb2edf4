// The persistent game-state tables, each in its lazy holder: the value stores, the player's
// level record, the id sets and int maps, the shortcut row and the latest battle result, with
// their stored forms. The key each table is saved under is named beside it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/state/tables/lazy.h"

namespace tovrane::data {

// {level, best level, experience} of the player ("pc").
struct level_state_t {
  std::int32_t level = 1;
  std::int32_t best_level = 1;
  std::int32_t exp = 0;
  bool operator==(const level_state_t&) const = default;
};

// The latest battle result ("result"); `result` -1 means none was recorded.
struct latest_result_t {
  std::int32_t result = -1;
  std::int32_t value = 0;
  std::uint32_t flags = 0;  // bit 9: the battle ended by sacrifice
  bool boss_alive = false;
  bool operator==(const latest_result_t&) const = default;
};

using signed_store = std::vector<std::int32_t>;  // "ivalue", index = variable number
using real_store = std::vector<double>;          // "fvalue"
using string_store = std::vector<std::string>;   // "svalue", UTF-8; empty = no string
using int_set = std::set<std::int32_t>;
using int_map = std::map<std::int32_t, std::int32_t>;
using shortcut_row = std::array<std::int64_t, 10>;  // "shortcut"

using int_set_holder = lazy_t<int_set>;
using int_map_holder = lazy_t<int_map>;

// Every global table holder. The status store, the dungeon records and the item containers
// are held elsewhere.
struct game_tables_t {
  lazy_t<signed_store> signed_values;     // "ivalue"
  lazy_t<real_store> real_values;         // "fvalue"
  lazy_t<string_store> string_values;     // "svalue"
  lazy_t<level_state_t> player_record;    // "pc"
  int_set_holder player_table;            // "exist": the present players
  int_set_holder valet_active;            // "avalet": valets taking part in battles
  int_set_holder defeated_kinds;          // "kill": enemy kinds defeated at least once
  int_set_holder not_import;              // "notimport": items the import refused
  int_map_holder capture_attempts;        // "cvalet": enemy id -> capture attempts
  int_map_holder valet_youriki;           // "vyriki"
  int_map_holder valet_youriki_rank;      // "ryriki"
  int_map_holder valet_best_exp;          // "bexp": valet id -> best experience (0: the player)
  lazy_t<shortcut_row> shortcuts;         // "shortcut"
  lazy_t<latest_result_t> latest_result;  // "result"
};

// The one set of holders.
game_tables_t& game_tables();

// Accessors: the table after the first-access rule.
const signed_store& signed_values();
const real_store& real_values();
const string_store& string_values();
const level_state_t& player_record();
const latest_result_t& latest_result();
const shortcut_row& shortcut_table();
const int_set& valet_active_map(int_set_holder& holder);     // any id set
const int_map& valet_youriki_map(int_map_holder& holder);    // any int map
const int_set& not_import_set();

// Stored bytes, serialised again first when stale.
const std::vector<std::uint8_t>& int_map_stored(int_map_holder& holder);
const std::vector<std::uint8_t>& int_set_stored(int_set_holder& holder);
const std::vector<std::uint8_t>& latest_result_stored();

// Sets the latest result to -1, 0, 0, false (parsed, stored form stale) and invalidates the
// passive caches.
void reset_latest_result();

// Every table above back to its new-game state: the defaults, parsed, stored form stale.
void reset_game_tables();

template <> struct stored_form<signed_store> {
  static void reset(signed_store& table) { table.clear(); }
  static void read(signed_store& table, const value_array& root);
  static void write(signed_store& table, value_writer& root);
};
template <> struct stored_form<real_store> {
  static void reset(real_store& table) { table.clear(); }
  static void read(real_store& table, const value_array& root);
  static void write(real_store& table, value_writer& root);
};
template <> struct stored_form<string_store> {
  static void reset(string_store& table) { table.clear(); }
  static void read(string_store& table, const value_array& root);
  static void write(string_store& table, value_writer& root);
};
template <> struct stored_form<level_state_t> {
  static void reset(level_state_t& table) { table = {}; }
  static void read(level_state_t& table, const value_array& root);
  static void write(level_state_t& table, value_writer& root);
};
template <> struct stored_form<int_set> {
  static void reset(int_set& table) { table.clear(); }
  static void read(int_set& table, const value_array& root);
  static void write(int_set& table, value_writer& root);
};
template <> struct stored_form<int_map> {
  static void reset(int_map& table) { table.clear(); }
  static void read(int_map& table, const value_array& root);
  static void write(int_map& table, value_writer& root);
};
template <> struct stored_form<shortcut_row> {
  static void reset(shortcut_row& table) { table.fill(0); }
  static void read(shortcut_row& table, const value_array& root);
  static void write(shortcut_row& table, value_writer& root);
};
template <> struct stored_form<latest_result_t> {
  static void reset(latest_result_t& table) { table = {}; }
  static void read(latest_result_t& table, const value_array& root);
  static void write(latest_result_t& table, value_writer& root);
};

}  // namespace tovrane::data
