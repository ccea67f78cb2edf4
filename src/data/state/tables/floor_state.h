// The dungeon state record ("dungeon", `data::floor_state`): the current floor's counters,
// flags, the pair map, the computer-controlled turn record, two optional generators, the item
// memo (a lazily parsed table of its own) and 29 seed fields drawn once, when the record is
// made, from the floor seed stream over signed values 8 to 11. Made on first use, replaced by a
// load, dropped by the game-data reset. Main thread only.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"
#include "data/random/xorshift.h"
#include "tlib/sys/random.h"

namespace tovrane::data {

// An item memo entry: the first outcome of an item rule, repeated when the item is examined
// again on the same floor.
struct memo_entry {
  std::uint8_t value = 0;
  bool negative = false;
  bool operator==(const memo_entry&) const = default;
};
using item_memo_t = std::map<std::int32_t, memo_entry>;
using item_memo_holder = lazy_t<item_memo_t>;

struct pair_value {
  std::uint32_t first = 0xFFFFFFFFu;
  std::int32_t second = -1;
  bool operator==(const pair_value&) const = default;
};

// What a fallen ally that held passive 0x86 leaves for its successor: where it fell, its level
// record, its kind id and the battle parameter listing its weighted successors. Stored as these
// eight numbers; a stored record cut short keeps the defaults of its missing ones.
struct join_request_t {
  std::int32_t x = INT_MIN;
  std::int32_t y = INT_MIN;
  std::int32_t facing = -1;
  level_state_t level{};
  std::int32_t fallen_valet = 0;
  std::int32_t successor_list = 0;
  bool operator==(const join_request_t&) const = default;
};

// Fields in declaration order with their defaults; seed fields are drawn by the constructor.
struct floor_state_t {
  std::uint32_t value_a = 0;
  std::uint32_t seed_a = 0;
  std::int32_t value_b = 4;
  item_memo_holder item_memo;
  std::uint32_t seed_b = 0, seed_c = 0;  // seed_c: the capture chances' generator
  std::uint32_t gen_a = 0, gen_b = 0;    // stirred after every load
  std::uint32_t seed_d = 0, seed_e = 0, seed_f = 0, seed_g = 0, seed_h = 0;
  std::uint32_t seed_i = 0, seed_j = 0;
  bool flag_a = true;
  std::uint32_t seed_k = 0, seed_l = 0, seed_m = 0, seed_n = 0, seed_o = 0;
  std::int32_t value_c = 0;
  std::uint32_t value_d = 0;
  std::int32_t value_e = 0;
  std::uint32_t value_f = 0;
  std::uint32_t seed_p = 0, seed_q = 0;
  std::int32_t pos_a = INT_MIN, pos_b = INT_MIN;  // none
  std::uint8_t transient_a = 1;                   // not stored
  std::uint32_t seed_r = 0, seed_s = 0;
  std::map<std::int32_t, pair_value> pair_map;
  bool flag_b = false;
  std::uint32_t seed_t = 0, seed_u = 0, seed_v = 0;
  std::int32_t mutant_count = 0;  // the mutants the reservation rolled on this dungeon visit
  std::uint32_t seed_w = 0;
  std::int32_t value_h = 0;
  bool flag_c = false;
  std::int32_t value_i = 0;
  std::int32_t music_no = 0;
  std::uint32_t seed_x = 0;
  // The join request of the last ally that fell with a successor list, until the next unit turn
  // of the computer-controlled phase or the player's next turn takes it.
  std::optional<join_request_t> join_request;
  std::uint32_t seed_y = 0, seed_z = 0;
  double real_a = 0.0;
  std::int32_t transient_b = 0;  // not stored
  std::int32_t tp_bonus = 0;
  std::uint8_t transient_c = 0;  // not stored
  std::uint32_t floor_info = 0;
  std::uint32_t seed_ab = 0;
  std::optional<Xorshift::xorshift_t<32>> opt_gen_a;
  std::optional<Xorshift::xorshift_t<32>> opt_gen_b;
  // Cell indices (x + y * width) the floor marks for the range kind of marked cells, ascending;
  // not stored.
  std::set<std::int32_t> marked_cells;
  // The `ex` turn of the next periodic drop of the player's kind-14 passives; 0 not scheduled.
  // Not stored.
  std::int32_t next_drop_turn = 0;
};
using floor_state_holder = lazy_t<floor_state_t>;

// The start seed: signed values 8 to 11 (0 beyond the stored ones).
xorshift128_t dungeon_start_seed();
// A record with its defaults and the 29 seed fields drawn from a copy of `start_seed`.
floor_state_t make_dungeon_state(xorshift128_t start_seed);
// A new record from the current start seed moved into `state`.
void reset_dungeon_state(floor_state_t& state);

// The holder, made (record from the start seed, not parsed) when there is none.
floor_state_holder& battle_state();
floor_state_holder* find_battle_state();
// Replaces the holder by the given one.
void battle_state_install(std::unique_ptr<floor_state_holder> holder);
// A load's "dungeon" bytes: when there are any, a fresh holder takes them (current, not
// parsed); otherwise the holder stays.
void battle_state_load(std::span<const std::uint8_t> bytes);
void discard_battle_state();

const floor_state_t& floor_state(floor_state_holder& holder);
floor_state_t& floor_state_for_change(floor_state_holder& holder);
const std::vector<std::uint8_t>& floor_state_stored(floor_state_holder& holder);
// The floor state's own 32-bit generator of the floor's chance draws (the monster floor, the
// weather, the mutants): `seed_a` stepped in place (a zero seed first takes the default state),
// so that the draws replay from the floor seed and go on across floors. Taking it marks the
// state changed.
Xorshift::xorshift_t<32>& floor_chance_generator(floor_state_holder& holder);

const item_memo_t& floor_item_memo(floor_state_holder& holder);
// The memo for change: the memo and the floor state go stale.
item_memo_t& floor_item_memo_for_change(floor_state_holder& holder);
// The memo part of BTL_ResetItem: with a floor state whose memo is not empty, the memo is
// emptied and both holders go stale.
void reset_floor_item_memo();

template <> struct stored_form<item_memo_t> {
  static void reset(item_memo_t& table) { table.clear(); }
  static void read(item_memo_t& table, const value_array& root);
  static void write(item_memo_t& table, value_writer& root);
};
// Reading onto a fresh record, then the stirring of `gen_a` and `gen_b` by the clock.
template <> struct stored_form<floor_state_t> {
  static void reset(floor_state_t& table);
  static void read(floor_state_t& table, const value_array& root);
  static void write(floor_state_t& table, value_writer& root);
};

}  // namespace tovrane::data
