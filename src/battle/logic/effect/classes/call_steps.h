// What the effects that call units onto the floor share: the live and inert tests of their
// targets and counts, a kind's size, the free-cell search for a kind and the summoned unit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/stratum/grid_types.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

inline constexpr std::int32_t called_units_text = 94;

// The master record marks the unit inert (byte 0x46 bit 0x02).
inline bool record_inert(const unit::unit_t& unit) { return unit.info != nullptr && (unit.info->flags3() & 0x02u) != 0; }
inline bool alive(const unit::unit_t& unit) { return unit.hp_raw() >= 1.0; }
// A call works on a target that is alive and not inert.
inline bool callable_target(const unit::unit_t& target) { return alive(target) && !record_inert(target); }

// A row's number of new units, cut to the floor's cell count: no floor holds more, and a
// stray count in the data neither fills memory nor keeps the search going.
inline std::int32_t placeable_count(const std::int64_t wanted) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, std::max(0, stratum::grid_cell_count)));
}

// The side of a kind's square area in cells (at least 1).
inline std::int32_t called_kind_size(const info::unitinf_t& kind) { return std::max(1, kind.field<std::int32_t>(16)); }

// The query of a cell for the kind (its category as the placement mode).
inline placement_query_t called_kind_query(system_t& system, const info::unitinf_t& kind) {
  return {false, kind.type(), called_kind_size(kind), kind.id(), &system, nullptr};
}

// The free cell for the kind nearest `near` by the search spiral from `hint`, or none.
inline std::optional<horizontal_t<int>> free_cell_for_kind(system_t& system, const info::unitinf_t& kind,
                                                           const horizontal_t<int> near, const std::int32_t hint) {
  const found_cell_t found = find_free_cell(near, hint, called_kind_query(system, kind), 0, std::nullopt);
  if (!found.found) return std::nullopt;
  return horizontal_t<int>{found.x, found.y};
}

// An enemy of the kind on the cell: level mode 1 adds the floor's level offset (the boss table
// when strong); `no_actor` leaves its figure to `present_called_units`.
inline std::shared_ptr<unit::unit_t> summon_called_unit(system_t& system, const info::unitinf_t& kind,
                                                        const horizontal_t<int> cell, const std::int32_t facing,
                                                        const std::int32_t level_mode, const std::int32_t level,
                                                        const bool strong, const bool no_actor,
                                                        const std::weak_ptr<void const>& token = {}) {
  system_t::summon_request_t request;
  request.record = &kind;
  request.position = cell;
  request.direction = facing;
  request.level_mode = level_mode;
  request.level = level;
  request.second_table = strong;
  request.no_actor = no_actor;
  request.token = token;
  return std::dynamic_pointer_cast<unit::unit_t>(system.add_summoned_unit(request).object);
}

}  // namespace tovrane::battle::logic
