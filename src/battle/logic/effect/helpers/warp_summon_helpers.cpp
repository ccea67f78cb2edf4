// The warp's target order, the summons' cells and shuffles, and the ally helpers.
#include "battle/logic/effect/helpers/warp_summon_helpers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "battle/logic/draws/draws.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/unit_sides.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/stratum/grid.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "data/info/unit_records.h"
#include "data/progress/valet_table.h"

namespace tovrane::battle::logic {
namespace {

// Chooses and orders the units and cells used when units are warped, summoned or recruited. The
// warp's part extends a target list in place, the summons' part builds cell lists and shuffles
// them, and the ally part filters units and writes valet records. Both shuffling functions bring
// their list into a fixed order first and draw from generators the caller hands in, so the order
// of those calls decides the outcome.
constexpr std::uint8_t joins_as_ally = 0x04;  // byte 73 of a master record
constexpr float full_turn = 2.0f * std::numbers::pi_v<float>;

bool fits_int32(const std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// The two candidates of every direction around one anchor.
void add_anchor_candidates(const unit::unit_t& anchor, const std::int32_t reach, std::vector<candidate_cell_t>& cells) {
  const h_rect_t<int> area = anchor.area();
  for (std::int32_t d = 0; d < 8; ++d) {
    const stratum::grid_offset step = stratum::dir_offset(d);
    // The distance is 64-bit so that `reach` + 1 and the products cannot overflow before the range
    // check. From left 5, a step of dx 1 and a reach of 2 give x 7 and 8.
    for (const std::int64_t distance : {std::int64_t{reach}, std::int64_t{reach} + 1}) {
      const std::int64_t x = area.left + step.dx * distance;
      const std::int64_t y = area.top + step.dy * distance;
      if (!fits_int32(x) || !fits_int32(y)) continue;
      // Direction 6 gives facing 2, the opposite one of the eight.
      cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), (d + 4) % 8});
    }
  }
}

// The ring key: |d| one float step down for d < 0, one up otherwise.
float ring_key(const float d) {
  // The one-step nudge breaks ties between mirrored cells: for d = -0.5 and d = 0.5 the first key
  // lands just below 0.5 and the second just above, so the negative side sorts first. NaN fails
  // the comparison and stays NaN.
  const float distance = std::fabs(d);
  return d < 0.0f ? std::nextafter(distance, -std::numeric_limits<float>::infinity())
                  : std::nextafter(distance, std::numeric_limits<float>::infinity());
}

}  // namespace

// ---- The warp ----

void widen_and_order_targets(snapshot_list_t& targets, system_t& system) {
  const bool widens = std::ranges::any_of(targets, [](const std::unique_ptr<status_snapshot_t>& target) {
    return party_byte(*target->unit) != 0;
  });
  if (!widens) return;
  const std::shared_ptr<unit::unit_t> player = system.player();
  living_unit_set living;
  if (player) add_living_unit(living, player);
  collect_living_units(system, living);
  if (living.empty()) return;
  // Units that already have a snapshot are dropped here, so none becomes a target twice.
  for (const std::unique_ptr<status_snapshot_t>& target : targets) living.erase(target->unit);
  // Returning here also skips the sort, so the targets keep the order they came in.
  if (living.empty()) return;
  for (const std::shared_ptr<unit::unit_t>& unit : living) targets.push_back(std::make_unique<status_snapshot_t>(unit));

  unit_order_map order;
  std::int32_t counter = 0;
  // The player takes number 1 before the registry is walked, and the walk is handed a counter of
  // 1; without a player it is handed 0.
  if (player) {
    order.emplace(player.get(), 1);
    counter = 1;
  }
  number_units(system, order, counter);
  std::ranges::stable_sort(targets, [&](const std::unique_ptr<status_snapshot_t>& a,
                                        const std::unique_ptr<status_snapshot_t>& b) {
    return unit_order_less(*a, *b, order);
  });
}

// ---- The summons ----

bool cell_facing_less(const candidate_cell_t& a, const candidate_cell_t& b) {
  if (a.y != b.y) return a.y < b.y;
  if (a.x != b.x) return a.x < b.x;
  return a.facing < b.facing;
}

std::vector<candidate_cell_t> e_summon_candidates(const std::span<const std::shared_ptr<unit::unit_t>> anchors,
                                                  const std::int32_t reach, const std::size_t units_to_place,
                                                  const candidate_placement_test& placeable,
                                                  const h_rect_t<int>& own_area, Xorshift::xorshift_t<32>& stream) {
  std::vector<candidate_cell_t> kept;
  // Sixteen is the most one anchor can add: eight directions at two distances.
  kept.reserve(anchors.size() * 16);
  for (const std::shared_ptr<unit::unit_t>& anchor : anchors) {
    if (anchor) add_anchor_candidates(*anchor, reach, kept);
  }
  // `std::unique` drops only neighbouring repeats, so the sort has to come first. It also makes
  // the shuffle's input independent of the order of the anchors.
  std::ranges::sort(kept, cell_facing_less);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  // Asking first whether some cell passes keeps a test that refuses them all from emptying the
  // list. An empty function is skipped, since calling it would throw.
  if (placeable && std::ranges::any_of(kept, placeable)) {
    std::erase_if(kept, [&](const candidate_cell_t& cell) { return !placeable(cell); });
  }
  // Reached without usable anchors or when every candidate was out of range; these cells are not
  // put to `placeable`.
  if (kept.empty()) {
    for (std::int32_t y = own_area.top; y < own_area.bottom; ++y) {
      for (std::int32_t x = own_area.left; x < own_area.right; ++x) kept.push_back({x, y, 4});
    }
  }
  if (kept.empty()) return kept;  // nothing to shuffle, and no copy could ever lengthen the list

  std::vector<candidate_cell_t> cells = kept;
  shuffle_cells(cells, stream);
  // Whole copies are added, so the result may be longer than asked: 16 kept cells and 20 units
  // give 32 entries. Each copy is shuffled by itself, so every kept cell appears once before one
  // comes round again.
  while (cells.size() < units_to_place) {
    std::vector<candidate_cell_t> copy = kept;
    shuffle_cells(copy, stream);
    cells.insert(cells.end(), copy.begin(), copy.end());
  }
  return cells;
}

bool unit_record_less(const info::unitinf_t* a, const info::unitinf_t* b) { return a->id() < b->id(); }

Xorshift::xorshift_t<64> shuffle_summon_records(std::vector<const info::unitinf_t*>& records,
                                                Xorshift::xorshift_t<64>& controller_generator) {
  // A shuffle's result depends on its input order, so sorting by id first makes it independent of
  // how the caller gathered the records, ties aside.
  std::ranges::stable_sort(records, unit_record_less);
  Xorshift::xorshift_t<64> draws = draw_copy(controller_generator);
  shuffle_ids(records, draws);
  return draws;
}

float angle_delta(float a, float b, const float period) {
  if (!(period > 0.0f)) return 0.0f;
  a = Interface::wrap_to_period(period, a);
  b = Interface::wrap_to_period(period, b);
  // With a period of 8, a = 1 and b = 7: a becomes 9, 9 - 7 + 4 = 6, and 6 - 4 gives 2. Swapped, 7
  // - 1 + 4 = 10 wraps to 2 and gives -2.
  if (a < b) a += period;
  const float half = period / 2.0f;
  return Interface::wrap_to_period(period, a - b + half) - half;
}

float cell_angle(const float dx, const float dy) {
  if (dx == 0.0f && dy == 0.0f) return std::numeric_limits<float>::quiet_NaN();
  // The offset (0, -1) gives 0, (1, 0) a quarter turn and (0, 1) a half turn. Up-left offsets come
  // out negative; `angle_delta` does the wrapping.
  return static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) +
         std::numbers::pi_v<float> / 2.0f;
}

angle_ordered_cells ring_cells_by_angle(const h_rect_t<int>& area, const std::int32_t facing) {
  angle_ordered_cells ring;
  const stratum::grid_fpoint centre = stratum::grid_rect_center(area);
  if (std::isnan(centre.x) || std::isnan(centre.y)) return ring;
  // The unsigned cast turns negative facings into large numbers, so one comparison rejects both
  // ends. Facing 2 gives a quarter turn, the same angle as the offset (1, 0).
  const float facing_angle = static_cast<std::uint32_t>(facing) < 8 ? static_cast<float>(facing) * full_turn * 0.125f
                                                                     : std::numeric_limits<float>::quiet_NaN();
  // Right and bottom are exclusive edges, so `<=` reaches the row and column just outside. A
  // one-cell area gets 8 ring cells, a two-by-two area 12. The 64-bit counters keep the steps past
  // the edges from overflowing.
  for (std::int64_t y = std::int64_t{area.top} - 1; y <= area.bottom; ++y) {
    for (std::int64_t x = std::int64_t{area.left} - 1; x <= area.right; ++x) {
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (inside || !fits_int32(x) || !fits_int32(y)) continue;
      const float angle = cell_angle(static_cast<float>(x) - centre.x, static_cast<float>(y) - centre.y);
      const float d = angle_delta(angle, facing_angle, full_turn);
      ring.emplace_back(ring_key(d), horizontal_t<int>{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
  }
  // NaN keys compare false both ways, so a ring of NaN keys keeps its scan order.
  std::ranges::stable_sort(ring, [](const auto& a, const auto& b) { return a.first < b.first; });
  return ring;
}

unit_ref_list::iterator remove_unready_allies(const unit_ref_list::iterator first, const unit_ref_list::iterator last) {
  // Null entries count as unready. What lies from the answered end to `last` has unspecified
  // values and must not be read.
  return std::remove_if(first, last, [](const std::shared_ptr<unit::unit_t>& unit) {
    return !unit || !is_ready_ally(*unit);
  });
}

void cell_set_difference(const std::span<const horizontal_t<int>> first, const std::span<const horizontal_t<int>> second,
                         std::vector<horizontal_t<int>>& out) {
  // A cell held three times in `first` and once in `second` is appended twice; what `out` already
  // holds stays.
  std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(out), cell_order{});
}

std::int32_t add_valet_record(const std::int32_t id, const data::level_state_t& summoner_level) {
  const info::unitinf_t* const master = id != 0 ? info::unitinf_find(id) : nullptr;
  if (master == nullptr) return 0;
  // Checked before the look-up that may insert, so a kind that may not join gains no record.
  if ((master->flags6() & joins_as_ally) == 0) return -1;
  data::valet_record_t* const record = data::valet_table_emplace(id, std::numeric_limits<std::int32_t>::max()).first;
  if (record == nullptr) return 0;
  // A record that existed before has its level state overwritten too.
  record->level = summoner_level;
  return 1;
}

}  // namespace tovrane::battle::logic
