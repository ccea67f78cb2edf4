// The marks a menu shows on the floor while a skill or an item row is selected: which cells the
// action would reach (reach marks), where it aims (aim marks) and which units it would hit
// (target boxes), with the floor's grid lines and, for a thrown item, the throw arrow. Every
// overlay lives exactly as long as some copy of the answer's token.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/stratum/overlays/grid_overlays.h"
#include "battle/system/system.h"
#include "data/bridge/io_records.h"
#include "data/item/record/item_record.h"

namespace tovrane::battle {

// Colours of the marks.
inline constexpr D3DCOLOR reach_mark_colour = 0xFFFF8000;
inline constexpr D3DCOLOR aim_mark_colour = 0xFFFFFF00;

// The four overlays of one answer; an empty list of cells makes no overlay.
struct overlay_bundle_t {
  std::shared_ptr<stratum::implement_t::grid_line_t> grid;
  std::shared_ptr<stratum::implement_t::raw_grid_pts_t> reach;
  std::shared_ptr<stratum::implement_t::raw_grid_pts_t> aim;
  std::shared_ptr<stratum::implement_t::raw_grid_box_t> targets;
};

// The player's view limits: its room (-1 in a passage) and its sight.
struct view_context_t {
  std::int32_t room = -1;
  std::int32_t sight_value = 0;
  bool sight_flag = false;
};

// The view limits of the player; none unless it stands in a passage or sees the whole floor.
std::optional<view_context_t> player_view_context(system_t& system, unit::unit_t& player);

// The overlays of the skill (and the item that carries it), evaluated from the player's cell
// and facing. `exact`: the evaluation's cells are the reach, else they are the aim.
camp::overlay_t build_range_overlay(system_t& system, const info::skillinf_t& skill, const data::item_t* item,
                                    bool exact, const view_context_t* context);
// `build_range_overlay` exactly, and for a throw (effect type 1) the throw arrow in the
// player's facing.
camp::overlay_t item_overlay_with_arrow(system_t& system, const info::skillinf_t& skill, const data::item_t* item,
                                        const view_context_t* context);

// Slots 30 and 31: the units the skill's flags say may not block the evaluation are moved off
// the floor while it runs, and put back before the answer.
camp::overlay_t skill_range_overlay(system_t& system, const info::skillinf_t& skill);
camp::overlay_t item_range_overlay(system_t& system, const info::skillinf_t& skill, const data::item_t* item);

}  // namespace tovrane::battle
