// Creation records of new and restored units (ids, seeds, backup values), the restore of a unit
// from its backup, and the small helpers the battle logic shares over units and targets.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::battle::unit {

// A new unit: a fresh id, seeds derived from the id and the floor seed, empty controllers.
creation_record_t new_creation_record(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                      horizontal_t<int> cell, std::int32_t dir,
                                      const std::array<std::uint32_t, 4>& floor_seed, std::uint32_t type);
// The seeds of a new unit with id `id`.
Xorshift::xorshift_t<64> unit_seeds(std::int32_t id, const std::array<std::uint32_t, 4>& floor_seed);
// A restored unit: a fresh id, the rest from the backup object (defaults for missing values).
creation_record_t read_creation_record(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                       const value_node& backup, std::uint32_t type);
// Rebuilds one unit from its backup through the system's factories; null without the services,
// or (one log line) for a cell out of the stored range.
std::shared_ptr<unit_t> restore_unit(system_t& system, const value_node& backup);

// Moves whole units of configuration 115 (default 10000) out of `value`: their signed count.
std::int32_t split_by_unit(std::int32_t& value);

struct place_t {
  std::int32_t x = 0;
  std::int32_t z = 0;
  bool found = false;
};
// The wanted cell when the unit can stand there, else the nearest free cell of the eight rings
// around `area`, turned one degree; {area.left, area.top, false} when none.
place_t find_place_near(const unit_t& unit, const h_rect_t<int>& area, horizontal_t<int> wanted);

// A target: a direct value or a weak reference to an object.
struct target_ref_t {
  std::int32_t direct = 0;
  std::weak_ptr<object_t> object;
};
bool target_alive(const target_ref_t& target);
std::int32_t target_kind(const target_ref_t& target);
stratum::grid_fpoint target_centre(const h_rect_t<int>& rect);

}  // namespace tovrane::battle::unit
