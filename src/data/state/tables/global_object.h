// The dungeon-visit state ("dung2", `global_object`): the turn steps' counters and flag, a pair
// table, an id queue, a per-turn map and the reservations the battle logic files for later.
// It has no stored form of its own: the game-state writer writes it inline as a ten-element
// array. Made on first use, replaced by a load, dropped by the game-data reset. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

template <int Kind>
class reserve_t;

// A reservation record. Its stored form is `reserve_id`, `reserve_value`, `reserve_code` and
// the fields its kind adds, each signed in the smallest width; the kind is written before the
// first record of each kind.
template <>
class reserve_t<0> {
 public:
  virtual ~reserve_t() = default;
  // `reserve_id` becomes its mapped value when the map holds it.
  virtual void remap(const std::map<std::int32_t, std::int32_t>& ids);
  virtual void write(value_writer& array) const;

  std::int32_t kind = 0;
  std::int32_t reserve_id = 0;
  std::int32_t reserve_value = 0;
  std::int32_t reserve_code = 0;

 protected:
  explicit reserve_t(std::int32_t record_kind) : kind(record_kind) {}
};

template <>
class reserve_t<1> : public reserve_t<0> {
 public:
  reserve_t() : reserve_t<0>(1) {}
};

template <>
class reserve_t<2> : public reserve_t<0> {
 public:
  reserve_t() : reserve_t<0>(2) {}
  void write(value_writer& array) const override;
  std::int32_t extra_a = 0;
};

template <>
class reserve_t<3> : public reserve_t<0> {
 public:
  reserve_t() : reserve_t<0>(3) {}
  void write(value_writer& array) const override;
  std::int32_t extra_a = -1;
  std::int32_t extra_b = -1;
};

using reservation = std::unique_ptr<reserve_t<0>>;

// A record of `kind` read from a record's array (missing or unconvertible values keep their
// defaults); none for kind 0 and unknown kinds.
reservation make_reservation(std::int32_t kind, const value_array& values);

struct step_entry {
  std::uint32_t v = 0;
  std::int32_t w = 0;
  bool operator==(const step_entry&) const = default;
};
struct id_pair {
  std::int32_t a = 0;
  std::uint32_t b = 0;
  bool operator==(const id_pair&) const = default;
};

struct global_object_t {
  std::int32_t head_value = INT_MAX;
  std::uint32_t ref_id = 0xFFFFFFFFu;  // none
  std::int32_t ref_value = -1;
  bool step_flag = false;
  std::int32_t step_count = 0;
  std::int32_t step_count_b = 0;
  std::map<std::int32_t, step_entry> step_map;
  std::vector<id_pair> pair_table;
  std::deque<std::uint32_t> id_queue;
  std::vector<std::int32_t> runtime_values;  // not saved
  // Ascending kind; records of one kind in insertion order.
  std::multimap<std::int32_t, reservation> reservations;
  // What the battle's falls leave for the main loop's popups (not saved): kotodama texts with the
  // cell they rise from, and one cell per youkon.
  struct popup_cell_t {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const popup_cell_t&) const = default;
  };
  struct pending_kotodama_t {
    std::int32_t text = 0;
    popup_cell_t cell;
    bool operator==(const pending_kotodama_t&) const = default;
  };
  std::vector<pending_kotodama_t> pending_kotodama;
  std::vector<popup_cell_t> pending_youkon;
  // The valets captured in this battle with the grid cell their pop-up rises from (not saved).
  struct captured_valet_t {
    std::int32_t valet_id = 0;
    std::int32_t cell = -1;
    bool operator==(const captured_valet_t&) const = default;
  };
  std::vector<captured_valet_t> captured_valets;
  // The player's TP (clamped to battle configuration 3) at the previous turn end (not saved).
  std::int32_t tp_watch = 0;
};

// Files a record under its kind.
void add_reservation(global_object_t& state, reservation record);

// The state, made with its defaults when there is none.
global_object_t& global_object();
global_object_t* find_global_object();
// Replaces the state by the given one (none drops it).
void global_object_install(std::unique_ptr<global_object_t> state);

// The ten-element array, as a child of `parent`.
void write_global_object(const global_object_t& state, value_writer& parent);
// A loaded "dung2" array read onto a fresh state, which replaces the current one.
void load_global_object(const value_array& elements);
// The array read onto `state` in index order, stopping at the array's end.
void read_global_object(global_object_t& state, const value_array& elements);

}  // namespace tovrane::data
