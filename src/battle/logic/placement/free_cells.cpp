// Where a new unit or floor object goes: the battle system's candidate cells (rooms or walkable
// cells, less the excluded rectangle, the player's room, the cells around every room entrance
// and the player's surroundings; occupied cells first, each group shuffled) and the choice of one
// of them, optionally in the least filled room. Members of `system_t` (battle/system/system.h)
// defined here, above the placement test they use.
#include <algorithm>
#include <limits>
#include <span>

#include "battle/logic/placement/cell_placement.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle {
namespace {

// Fewer remaining candidates than this give none at all.
constexpr std::size_t free_cells_minimum = 10;

void sort_unique(std::vector<std::int32_t>& cells) {
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// The cells of the rectangle that lie on the floor, in row order.
void append_rect_cells(const stratum::floor_t& floor, const h_rect_t<int>& rect, std::vector<std::int32_t>& out) {
  const std::int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const std::int32_t right = std::min(rect.right, floor.tipW), bottom = std::min(rect.bottom, floor.tipH);
  for (std::int32_t y = top; y < bottom; ++y) {
    for (std::int32_t x = left; x < right; ++x) out.push_back(y * floor.tipW + x);
  }
}

// The rectangle grown by `by` cells on every side (saturating).
h_rect_t<int> widened(const h_rect_t<int>& rect, const std::int32_t by) {
  const auto grow = [by](const std::int32_t v, const bool down) {
    const std::int64_t moved = down ? std::int64_t{v} - by : std::int64_t{v} + by;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  return {grow(rect.left, true), grow(rect.top, true), grow(rect.right, false), grow(rect.bottom, false)};
}

bool area_is_set(const h_rect_t<int>& area) { return area.left != cell_choice_t::unset_coordinate && area.top != cell_choice_t::unset_coordinate; }

// Candidates: room cells, or the walkable cells before the bottom-right one (passages only: in no
// room and not a wall).
std::vector<std::int32_t> candidate_cells(const stratum::floor_t& floor, const free_cell_request_t& request) {
  std::vector<std::int32_t> cells;
  if (request.rooms_only) {
    for (std::int32_t r = 0; r < floor.roomCount && r < static_cast<std::int32_t>(floor.roomRects.size()); ++r) {
      append_rect_cells(floor, floor.roomRects[static_cast<std::size_t>(r)], cells);
    }
  } else {
    const std::int32_t last = (floor.tipH - 1) * floor.tipW + (floor.tipW - 1);
    for (std::int32_t index = 0; index < last && index < floor.cellCount; ++index) {
      const stratum::cell_t& cell = floor.mapRef->tips[static_cast<std::size_t>(index)];
      if (cell.flag == 0) continue;
      if (request.passages_only && (stratum::room_index_of_cell(floor, index) >= 0 || cell.kind == stratum::cell_wall)) continue;
      cells.push_back(index);
    }
  }
  sort_unique(cells);
  return cells;
}

// Exclusions: the excluded rectangle, the player's room and the 3 x 3 block at every entrance.
std::vector<std::int32_t> excluded_cells(const stratum::floor_t& floor, const free_cell_request_t& request,
                                         const unit::unit_t* player) {
  std::vector<std::int32_t> cells;
  if (request.excluded) append_rect_cells(floor, *request.excluded, cells);
  if (request.avoid_player_room && floor.roomCount > 1) {
    std::int32_t room = 0;
    if (player != nullptr && area_is_set(player->area())) {
      room = std::max(stratum::grid_room_at(floor, {player->area().left, player->area().top}).first, 0);
    }
    if (room < static_cast<std::int32_t>(floor.roomRects.size())) append_rect_cells(floor, floor.roomRects[static_cast<std::size_t>(room)], cells);
  }
  for (std::int32_t r = 0; r < floor.roomCount && r < static_cast<std::int32_t>(floor.exitCells.size()); ++r) {
    for (const stratum::grid_no exit : floor.exitCells[static_cast<std::size_t>(r)]) {
      const std::int32_t x = static_cast<std::int32_t>(exit) % floor.tipW, y = static_cast<std::int32_t>(exit) / floor.tipW;
      append_rect_cells(floor, {x - 1, y - 1, x + 2, y + 2}, cells);
    }
  }
  sort_unique(cells);
  return cells;
}

std::vector<std::int32_t> without(const std::vector<std::int32_t>& cells, const std::vector<std::int32_t>& removed) {
  std::vector<std::int32_t> kept;
  std::set_difference(cells.begin(), cells.end(), removed.begin(), removed.end(), std::back_inserter(kept));
  return kept;
}

// Distance: keep `distance` cells away from the player, closing in while too few cells remain.
std::vector<std::int32_t> away_from_player(const stratum::floor_t& floor, const std::vector<std::int32_t>& cells,
                                           const h_rect_t<int>& player_area, std::int32_t distance) {
  for (; distance >= 0; --distance) {
    std::vector<std::int32_t> near;
    append_rect_cells(floor, widened(player_area, distance), near);
    sort_unique(near);
    std::vector<std::int32_t> kept = without(cells, near);
    if (kept.size() >= free_cells_minimum) return kept;
  }
  return {};
}

// The placement test of a record: its id, placement value and kind, with the exit rule for
// blocking records and the kinds 3, 4, 5 and 12.
bool record_placeable(system_t& battle, const info::unitinf_t& record, const std::int32_t cell, const std::int32_t width) {
  const std::int32_t kind = record.type();
  const bool exit_rule = (record.flags3() & 0x02) != 0 || kind == 3 || kind == 4 || kind == 5 || kind == 12;
  return logic::is_cell_placeable(battle, {cell % width, cell / width}, record.id(), record.field<std::int32_t>(16), kind,
                                  exit_rule);
}

// The number of units (records of kind 1) or floor objects (kinds 3-12) in each room.
std::vector<std::int32_t> room_fill(system_t& battle, const stratum::floor_t& floor, const std::int32_t kind) {
  std::vector<std::int32_t> counts(static_cast<std::size_t>(floor.roomCount), 0);
  const auto count_cell = [&](const std::int32_t cell) {
    const std::int32_t room = stratum::room_index_of_cell(floor, cell);
    if (room >= 0 && room < floor.roomCount) ++counts[static_cast<std::size_t>(room)];
  };
  if (kind == 1) {
    for (const auto& [id, unit] : battle.units) {
      if (!unit || !area_is_set(unit->area())) continue;
      const std::int32_t room = stratum::grid_room_at(floor, {unit->area().left, unit->area().top}).first;
      if (room >= 0 && room < floor.roomCount) ++counts[static_cast<std::size_t>(room)];
    }
  } else if (kind >= 3 && kind <= 12) {
    battle.cells.refresh();
    for (const unit::cell_entry& entry : battle.cells.entries()) count_cell(entry.cell);
  }
  return counts;
}

}  // namespace

std::vector<std::int32_t> system_t::collect_free_cells(const free_cell_request_t& request) {
  const stratum::floor_t* floor = this->floor.floor.get();
  if (floor == nullptr || floor->mapRef == nullptr || floor->tipW <= 0 || floor->tipH <= 0) return {};
  const std::shared_ptr<unit::unit_t> leader = player();
  std::vector<std::int32_t> cells = without(candidate_cells(*floor, request), excluded_cells(*floor, request, leader.get()));
  if (cells.size() < free_cells_minimum) return {};
  if (request.player_distance != 0 && leader && area_is_set(leader->area())) {
    cells = away_from_player(*floor, cells, leader->area(), request.player_distance);
    if (cells.empty()) return {};
  }
  // Order: occupied cells first, then each group shuffled on one copy of the placement
  // generator taken before the generator itself steps once.
  std::vector<std::int32_t> occupied;
  for (const auto& [id, unit] : units) {
    if (unit && area_is_set(unit->area())) append_rect_cells(*floor, unit->area(), occupied);
  }
  sort_unique(occupied);
  const auto free_begin = std::stable_partition(cells.begin(), cells.end(), [&](const std::int32_t cell) {
    return std::binary_search(occupied.begin(), occupied.end(), cell);
  });
  Xorshift::xorshift_t<64> draws = rng_locate;
  rng_locate.next();
  Xorshift::uniform_shuffle(std::span<std::int32_t>(cells.begin(), free_begin), draws);
  Xorshift::uniform_shuffle(std::span<std::int32_t>(free_begin, cells.end()), draws);
  return cells;
}

bool system_t::pick_cell(const info::unitinf_t& record, cell_choice_t& choice, const std::span<const std::int32_t> candidates,
                         const double room_balance_chance) {
  if (static_cast<std::uint32_t>(choice.direction) >= 8u) {
    choice.direction = static_cast<std::int32_t>(Xorshift::xorshift64_below(rng_locate, 8));
  }
  if (choice.is_set()) return true;
  const stratum::floor_t* floor = this->floor.floor.get();
  if (floor == nullptr || floor->tipW <= 0) return false;
  const auto take = [&](const std::int32_t cell) {
    choice.x = cell % floor->tipW;
    choice.y = cell / floor->tipW;
    return true;
  };
  if (floor->roomCount >= 3 && Xorshift::xorshift_chance(rng_reloc, room_balance_chance)) {
    const std::vector<std::int32_t> counts = room_fill(*this, *floor, record.type());
    const std::int32_t fewest = *std::min_element(counts.begin(), counts.end());
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
      const std::int32_t room = stratum::room_index_of_cell(*floor, *at);
      if (room < 0 || room >= floor->roomCount || counts[static_cast<std::size_t>(room)] != fewest) continue;
      if (record_placeable(*this, record, *at, floor->tipW)) return take(*at);
    }
  }
  for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
    if (record_placeable(*this, record, *at, floor->tipW)) return take(*at);
  }
  return false;
}

bool system_t::find_cell_for_unit(const info::unitinf_t& record, cell_choice_t& choice, const std::int32_t player_distance,
                                  const bool avoid_player_room, const double room_balance_chance) {
  if (static_cast<std::uint32_t>(choice.direction) >= 8u) {
    // A record that faces sideways turns right or left (3 or 5).
    choice.direction = (record.flags6() & 0x01) != 0 ? 3 + 2 * static_cast<std::int32_t>(rng_locate.next() & 1u)
                                                     : static_cast<std::int32_t>(Xorshift::xorshift64_below(rng_locate, 8));
  }
  if (choice.is_set()) return true;
  const std::vector<std::int32_t> candidates =
      collect_free_cells({player_distance, avoid_player_room, false, true, std::nullopt});
  return pick_cell(record, choice, candidates, room_balance_chance);
}

}  // namespace tovrane::battle
