// Bomb scattering (`take_bomb_t`): bombs of one kind on free cells around the user, the nearest
// distance groups first, kept off the cells next to other bombs and inert units while others
// remain, all sharing one hold token; and its judge. Every draw is on a private copy of the floor
// state's placement stream, which moves one step per use.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/effect/classes/call_steps.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/services.h"
#include "data/state/tables/floor_streams.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t text_bombs_scattered = 162;
constexpr std::int32_t bomb_facing = 4;
constexpr std::int32_t floor_level = static_cast<std::int32_t>(0x80000000u);
constexpr int picks_per_cell = 8;  // the last pick is taken even when its cell is to be avoided

using cell_list = std::vector<horizontal_t<int>>;
using distance_groups = std::map<std::int32_t, cell_list>;

// The cells of the current floor that belong to it and are not walls, in index order.
cell_list open_floor_cells(const system_t& system) {
  cell_list cells;
  const stratum::floor_t* floor = system.floor.floor.get();
  if (floor == nullptr) return cells;
  for (std::int32_t y = 0; y < stratum::grid_height; ++y) {
    for (std::int32_t x = 0; x < stratum::grid_width; ++x) {
      const stratum::cell_t& cell = stratum::cell_at(*floor, {x, y});
      if (cell.flag != 0 && cell.kind != stratum::cell_wall) cells.push_back({x, y});
    }
  }
  return cells;
}

bool in_rect(const horizontal_t<int> cell, const h_rect_t<int>& rect) {
  return cell.x >= rect.left && cell.x < rect.right && cell.y >= rect.top && cell.y < rect.bottom;
}

h_rect_t<int> widened(const h_rect_t<int>& rect) { return {rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}; }

// Adds the rectangle's cells to the sorted list, keeping it sorted and without repeats.
void add_rect_cells(cell_list& cells, const h_rect_t<int>& rect) {
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int32_t x = rect.left; x < rect.right; ++x) cells.push_back({x, y});
  }
  std::ranges::sort(cells, cell_order{});
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// The user's name coloured by its side, and the kind's name.
wstring_t bombs_line(const unit::unit_t& thrower, const info::unitinf_t& kind) {
  const WCHAR* colour = party_byte(thrower) != 0   ? u"[80ffff]"
                        : enemy_byte(thrower) != 0 ? u"[ff8000]"
                                                   : u"[]";
  return compose_bt_line(text_bombs_scattered, [&](bt_message_t& message) {
    message.colored_categorized_text(thrower.info != nullptr ? thrower.info->id() : 0, colour);
    const bt_text_entry_t* name = find_bt_text(1, kind.id());
    message.bttext_expand(6, name != nullptr ? &bt_text_wide(name) : nullptr, nullptr);
  });
}

// Takes the rectangle's cells out of every group.
void remove_rect_cells(distance_groups& groups, const h_rect_t<int>& rect) {
  for (auto& [distance, cells] : groups) {
    std::erase_if(cells, [&rect](const horizontal_t<int> cell) { return in_rect(cell, rect); });
  }
}

}  // namespace

bool take_bomb_t::before_compute(const snapshot_list_t&) {
  const info::unitinf_t* const kind = info::unitinf_find(params->field<std::int32_t>(0x00));
  if (kind == nullptr) return true;
  Xorshift::xorshift_t<32> draws = draw_copy(data::placement_stream());

  const unit::unit_t& thrower = *user->unit;
  const h_rect_t<int> area = thrower.area();
  const bool one_cell = area.right - area.left == 1 && area.bottom - area.top == 1;
  const std::int32_t near = params->field<std::int32_t>(0x10);
  distance_groups groups;
  for (const horizontal_t<int> cell : open_floor_cells(*system)) {
    const std::int32_t distance = one_cell ? std::max(std::abs(cell.x - area.left), std::abs(cell.y - area.top))
                                           : rect_distance(cell, area);
    groups[std::max(distance, near)].push_back(cell);
  }
  for (auto& [distance, cells] : groups) std::ranges::sort(cells, cell_order{});

  cell_list avoided;
  for (const auto& [id, unit] : system->units) {
    if (!unit || !alive(*unit)) continue;
    remove_rect_cells(groups, unit->area());
    const h_rect_t<int> kept_off = record_inert(*unit) ? widened(unit->area()) : unit->area();
    for (std::int32_t y = kept_off.top; y < kept_off.bottom; ++y) {
      for (std::int32_t x = kept_off.left; x < kept_off.right; ++x) avoided.push_back({x, y});
    }
  }
  add_rect_cells(avoided, {});

  const std::int32_t lowest = params->field<std::int32_t>(0x04), highest = params->field<std::int32_t>(0x08);
  const std::int32_t count = std::max(1, lowest >= highest ? highest : random_int_between({lowest, highest}, draws));
  const auto token = std::make_shared<std::int32_t>(0);

  std::vector<std::shared_ptr<unit::unit_t>> bombs;
  const auto is_avoided = [&avoided](const horizontal_t<int> cell) {
    return std::ranges::binary_search(avoided, cell, cell_order{});
  };
  for (std::int32_t i = 0; i < count; ++i) {
    for (auto& [distance, group] : groups) {
      bool placed = false;
      while (!group.empty() && !placed) {
        std::size_t position = 0;
        for (int pick = 1;; ++pick) {
          position = static_cast<std::size_t>(
              random_int_between({0, static_cast<std::int32_t>(group.size()) - 1}, draws));
          if (pick >= picks_per_cell || !is_avoided(group[position])) break;
        }
        const horizontal_t<int> picked = group[position];
        group.erase(group.begin() + static_cast<std::ptrdiff_t>(position));
        const std::optional<horizontal_t<int>> cell = free_cell_for_kind(*system, *kind, picked, bomb_facing);
        if (!cell) continue;
        placed = true;
        auto bomb = summon_called_unit(*system, *kind, *cell, bomb_facing, 0, floor_level, false, false, token);
        if (!bomb) continue;
        if (!act->fall_record) {
          act->fall_record = std::make_unique<act::fall_record_t>();
          act->fall_record->centre = stratum::grid_rect_center(area);
        }
        emplace_discard_record_b(act->fall_record->entries, static_cast<gameid::UNIT_ID>(bomb->id), *cell, bomb,
                                 std::shared_ptr<void>(token));
        std::erase_if(group, [&bomb](const horizontal_t<int> at) { return in_rect(at, bomb->area()); });
        add_rect_cells(avoided, widened(bomb->area()));
        bombs.push_back(std::move(bomb));
      }
      if (placed) break;
    }
  }

  const wstring_t line = bombs_line(thrower, *kind);
  // The battle system made each bomb's figure, hidden until the throw lets go of the token.
  if (present_called_units(bombs, true, 0, false, token, true)) make_show_log4(*act, line);
  return true;
}

std::int32_t judge_take_bomb(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, std::int32_t) {
  if (user.system == nullptr) return 0;
  std::int32_t lying = 0;
  for (const auto& [id, unit] : user.system->units) {
    if (unit && enemy_byte(*unit) != 0 && record_inert(*unit) && alive(*unit)) ++lying;
  }
  return lying > params_of(&row)->field<std::int32_t>(0x0C) ? 2 : 0;
}

}  // namespace tovrane::battle::logic
