// The status of one valet in the description balloon: its name, its resistances to conditions
// and to the three sources, level and experience to the next level, build-up points, youriki,
// four stats and what it gains rank by rank. While the player tries a change (more levels,
// points moved between stats, youriki ranks bought) the panel shows the values before and after
// and colours what rises or falls. Changes made to the valet's record to compute a preview are
// undone before the builder returns, also when a step throws. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "camp/panels/balloon_viewer.h"
#include "data/bridge/record_helpers.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/skill_lists.h"
#include "data/progress/valet_table.h"
#include "platform/kernel/types.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

// Points moved between a valet's stats while the player tries it.
struct point_preview_t {
  const std::array<std::int32_t, 4>* changes = nullptr;  // null: no preview
  std::int32_t index = 0;                                // the point being moved (1-3)
  std::int32_t moved = 0;                                // the amount moved
  std::uint8_t hide = 0;                                 // leave the valet's own points out
};
// Youriki ranks bought while the player tries it.
struct youriki_preview_t {
  std::int32_t rank_change = 0;
  std::int32_t point_change = 0;
  std::uint8_t on = 0;
};

// What the panel shows of a valet, in the order the panel takes it.
struct valet_status_args_t {
  std::int32_t valet_id = 0;
  std::int32_t level_change = 0;
  std::uint8_t level_switch = 0;  // apply `level_change` and show the level before and after
  const data::shortcut_pair_t* shortcut = nullptr;
  std::int32_t show_figure = 0;  // make the valet's figure token and keep it with the entry
  point_preview_t points;
  youriki_preview_t youriki;
  std::int32_t underline = 0;  // 1 the level block, 2 the build-up points, 3 the youriki cost
};

// The services the panel calls: the figure token of a valet, and the valet's stats for its
// rows at a level (the data layer's `valet_stats` unless a test replaces it).
using valet_figure_maker = std::function<std::shared_ptr<void>(std::int32_t valet_id)>;
using valet_stats_service =
    std::function<std::array<double, 4>(std::span<const data::level_row_t>, const info::unitinf_t&, std::int32_t)>;
struct valet_status_services_t {
  valet_figure_maker figure;
  valet_stats_service stats;
};

// The panel's entry and what the menu keeps while the entry is shown: the entry's owner, or the
// owner paired with the figure token (the token alone, or nothing, when no entry was made).
struct valet_status_t {
  balloon_viewer_t::entry_handle handle;
  std::shared_ptr<void> keep;
};

// Best rates per key: the largest positive and the smallest negative rate seen (0 when none).
struct resistance_t {
  float up = 0.0f;
  float down = 0.0f;
};
using resistance_map = std::map<std::int32_t, resistance_t>;

struct resistance_grade_t {
  std::int32_t grade = 0;
  D3DCOLOR colour = 0;
  std::int32_t text_id = 0;
};

// The valet's passives for its rows up to `level` and `rank` with its youkon grants, each once,
// in table order.
std::vector<const info::passiveinf_t*> valet_passives_at(const data::valet_record_t& valet, std::int32_t level,
                                                         std::int32_t rank);
// Kind 3 into the condition map and kind 5 into the source map, keyed by the first parameter.
void collect_resistances(resistance_map& conditions, resistance_map& sources,
                         std::span<const info::passiveinf_t* const> passives);
resistance_grade_t resistance_grade(float up, float down);

// The panel at shown level -2, or, while the newest live build-up flag is set outside the
// dungeon, at the valet's stored level with the valet standing at its best experience.
valet_status_t valet_status_panel(balloon_viewer_t& viewer, const valet_status_args_t& args,
                                  const valet_status_services_t& services = {});
// The panel. `shown_level`: -2 normally, a positive value replaces the stored level in the
// level row, -1 the compact layout.
valet_status_t build_valet_status(balloon_viewer_t& viewer, std::int32_t shown_level, const valet_status_args_t& args,
                                  const valet_status_services_t& services = {});

// The short forms the party menus call; what they do not take is zero or empty.
valet_status_t valet_status_of(balloon_viewer_t& viewer, std::int32_t valet_id, std::int32_t show_figure,
                               const valet_figure_maker& figure);
valet_status_t valet_status_with_shortcut(balloon_viewer_t& viewer, std::int32_t valet_id,
                                          const data::shortcut_pair_t* shortcut, std::int32_t show_figure,
                                          const valet_figure_maker& figure);
valet_status_t valet_status_underlined(balloon_viewer_t& viewer, std::int32_t valet_id, std::int32_t show_figure,
                                       std::int32_t underline, const valet_figure_maker& figure);
valet_status_t valet_status_level_preview(balloon_viewer_t& viewer, std::int32_t valet_id, std::int32_t level_change,
                                          std::int32_t show_figure, std::int32_t underline,
                                          const valet_figure_maker& figure);
valet_status_t valet_status_point_preview(balloon_viewer_t& viewer, std::int32_t valet_id, std::int32_t show_figure,
                                          const point_preview_t& points, std::int32_t underline,
                                          const valet_figure_maker& figure);
valet_status_t valet_status_youriki_preview(balloon_viewer_t& viewer, std::int32_t valet_id,
                                            std::int32_t show_figure, const youriki_preview_t& youriki,
                                            std::int32_t underline, const valet_figure_maker& figure);
valet_status_t valet_status_full_preview(balloon_viewer_t& viewer, std::int32_t valet_id, std::int32_t level_change,
                                         std::uint8_t level_switch, std::int32_t show_figure,
                                         const point_preview_t& points, const youriki_preview_t& youriki,
                                         std::int32_t underline, const valet_figure_maker& figure);

}  // namespace tovrane::camp
