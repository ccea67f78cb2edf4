// The status store ("status"): the player's battle status with one lazily parsed status per
// valet. Made on demand, replaced by a load, dropped by the game-data reset. A valet's status
// is parsed on its own first access; changing it marks both its holder and the store stale.
// Main thread only.
#pragma once

#include <cfloat>
#include <climits>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "data/passive/condition_passive_map.h"
#include "data/state/tables/lazy.h"

namespace tovrane::data {

struct valet_status_t {
  double hp = DBL_MAX;  // full
  condition_passive_map conditions;
  condition_rows kept_conditions;  // stored rows that match no passive record, written back as read
  std::int32_t extra = 0;
};
using valet_status_holder = lazy_t<valet_status_t>;

struct player_status_t {
  double hp = DBL_MAX;  // full; units clamp it to their maximum
  std::int32_t mp = INT_MAX;
  std::int32_t tp = INT_MAX;
  float gauge = 0.0f;
  condition_passive_map conditions;
  condition_rows kept_conditions;  // stored rows that match no passive record, written back as read
  std::map<std::int32_t, valet_status_holder> valets;
  // Caches of the player unit, not stored.
  std::int32_t sight_cache = 0;
  std::int32_t kind16_bits = -1;
  std::int32_t attack_skill = 0;
};
using status_holder = lazy_t<player_status_t>;

// The store's holder, made (empty, not parsed) when there is none.
status_holder& status_store();
// The holder, or null while there is none.
status_holder* find_status_store();
// A load's "status" bytes: when there are any, a fresh holder takes them (current, not parsed);
// otherwise the holder stays as it is.
void status_store_install(std::span<const std::uint8_t> bytes);
// Drops the holder; the next use makes a fresh one.
void discard_status_store();

const player_status_t& player_status(status_holder& holder);
player_status_t& player_status_for_change(status_holder& holder);
// A valet's holder inside the store, made with its defaults when new (a change of the store).
valet_status_holder& valet_status_entry(status_holder& store, std::int32_t id);
const valet_status_t& valet_status(valet_status_holder& holder);
// The valet's status for change: its holder and the enclosing store go stale.
valet_status_t& valet_status_for_change(status_holder& store, valet_status_holder& holder);
const std::vector<std::uint8_t>& status_store_stored(status_holder& holder);

template <> struct stored_form<valet_status_t> {
  static void reset(valet_status_t& table) { table = {}; }
  static void read(valet_status_t& table, const value_array& root);
  static void write(valet_status_t& table, value_writer& root);
};
template <> struct stored_form<player_status_t> {
  static void reset(player_status_t& table) { table = {}; }
  static void read(player_status_t& table, const value_array& root);
  static void write(player_status_t& table, value_writer& root);
};

}  // namespace tovrane::data
