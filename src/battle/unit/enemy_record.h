// The lasting values of an enemy, held in a lazy holder like the game-state tables, and their
// stored form: the bytes an enemy's battle backup keeps under "npc".
//
// Stored form, an array of eight elements: level, best level, HP, an item id of an older
// single-item form (always written 0), the form's id, the carried items (null when none, a bare
// item array for one, else an array of item arrays, front first), the base level, and the take
// stock (null while there is none). A root that is not an array leaves the defaults.
#pragma once

#include <cfloat>
#include <cstdint>
#include <deque>

#include "data/item/record/item_record.h"
#include "data/passive/condition_passive_map.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"

namespace tovrane::battle::unit {

// An enemy's highest level; a stored level is brought into [1, this].
inline constexpr std::int32_t enemy_level_cap = 32767;

struct enemy_record {
  data::level_state_t levels{};   // level, best level, experience (the experience is not stored)
  std::int32_t base_level = 1;    // the level it was made with, shifted by every level change
  double hp = DBL_MAX;            // full
  data::condition_passive_map conditions;  // not stored
  std::deque<data::item_t> items;          // carried, front first
  std::int32_t take_stock = 0;    // what is left to take; only with `has_take_stock`
  bool has_take_stock = false;
  std::int32_t shape_id = 0;      // the current form's id when it is not the master record
};
using enemy_record_holder = data::lazy_t<enemy_record>;

// The item an enemy carries of a master record: a piece for the equipment kinds, else a count of 1.
data::item_t make_carried_item(const info::unitinf_t& master);

}  // namespace tovrane::battle::unit

namespace tovrane::data {

template <> struct stored_form<battle::unit::enemy_record> {
  static void reset(battle::unit::enemy_record& record) { record = {}; }
  // Elements that are missing or not numbers keep their defaults; items whose id names no master
  // record are skipped. The experience is brought into the level's range afterwards.
  static void read(battle::unit::enemy_record& record, const value_array& root);
  static void write(battle::unit::enemy_record& record, value_writer& root);
};

}  // namespace tovrane::data
