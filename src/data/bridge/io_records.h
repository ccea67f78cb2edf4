// The records the data bridge hands to the menus: gauges, the level and status records, the
// equipment preview, what lies under the player, skill, valet and devil rows, overlay and
// lifetime tokens, and the container handles the item slots take.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/skill_lists.h"
#include "tlib/text/basic_string.h"

namespace tovrane::data {

// The three item containers as the bridge's item slots name them.
using item_container_handle = item_box;
inline constexpr item_container_handle item_bag = item_box::belongings;
inline constexpr item_container_handle item_storage = item_box::storage;
inline constexpr item_container_handle item_delivery = item_box::delivery;

}  // namespace tovrane::data

namespace tovrane::camp {

// A token whose only purpose is its lifetime: the effect it stands for (an overlay on the
// floor grid, the squeezed radar) lasts while some copy is alive. Empty: no effect.
using token_t = std::shared_ptr<void const>;

// A click the input carries: a direction 0-7 (-1 none) and its kind (0 none; 2 counts at once).
struct click_record_t {
  std::int32_t direction = -1;
  std::int32_t kind = 0;
};

// The input of one frame of the running battle, and the input state of the menu that made a
// choice: the running battle consumes it when the action starts. Every consumer clears
// `available`.
struct completion_t {
  double frame_time = 0.0;  // seconds
  bool available = false;
  click_record_t click;
};
using completion_ptr = std::shared_ptr<completion_t>;

struct hp_pair_t {
  double current = 0.0;
  double maximum = 0.0;
};

struct gauge_pair_t {
  std::int32_t current = 0;
  std::int32_t maximum = 0;
};

struct level_info_t {
  std::int32_t character = 0;
  std::int32_t level = 0;
  std::int32_t best_level = 0;
  std::int32_t exp = 0;
  std::int32_t exp_to_next = 0;
  std::int32_t reserved = 0;  // left 0
  bool valid = false;
};

// The four basic statistics, indexed 0 to 3.
using status_t = std::array<double, 4>;

struct equip_preview_t {
  std::array<std::int32_t, 4> now{};
  std::array<std::int32_t, 4> diff{};
  std::array<wstring_t, 3> names;  // the pieces worn in kinds 7, 8 and 9; empty when none
};

// Copies of the items lying under the player, and the master records of the other objects there.
struct underfoot_t {
  std::vector<data::item_t> items;
  std::vector<const info::unitinf_t*> objects;
};

// A skill row offered to the menus: {row, 0, true}.
using skill_row_t = data::skill_slot_t;
// A row of the running battle's devil list: {skill row, word, enabled}.
using devil_row_t = data::skill_slot_t;

// One valet of the valet table as the ally menus list it.
struct valet_entry_t {
  std::int32_t valet_id = 0;
  std::int32_t level = 0;  // 0 for id 0 or a valet without record
  std::array<std::int32_t, 3> reserved{};
  std::int32_t valet_id_again = 0;
  bool on_floor = false;
};

// A range overlay: its token, and whether it reaches more than one row below the player.
struct overlay_t {
  token_t token;
  bool low_reach = false;
};

}  // namespace tovrane::camp
