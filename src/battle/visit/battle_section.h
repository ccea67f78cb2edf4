// The battle's section of a save, read back element by element: the two id maps a restore fills
// (shared by units and floor objects) and the readers of one "units" and one "lowers" element.
// The writer and the whole restore are `system_t::write_section` and `system_t::restore_data`
// (battle_section.cpp). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tlib/tagged/tagged_value.h"

namespace tovrane::battle {

class system_t;
namespace unit {
class unit_t;
class lower_t;
}  // namespace unit

// Saved id to new id and back, for every unit and floor object the restore made.
struct section_ids_t {
  std::map<std::int32_t, std::int32_t> saved_to_new;
  std::map<std::int32_t, std::int32_t> new_to_saved;
};

// One "units" element: the unit made anew (new id, entered in the id maps and in the system's
// units, the player cached, the valet table's change stamp bumped) and appended to `collected`;
// null, and nothing changed, when the element is no object, names no unit record or is refused.
std::shared_ptr<unit::unit_t> read_unit_element(system_t& system, const value_node& element, section_ids_t& ids,
                                                std::vector<std::shared_ptr<unit::unit_t>>& collected);
// One "lowers" element: the floor object made anew, entered in the id maps and the cell index
// (a cell outside the grid is index -1); null when the element is no object or is refused.
std::shared_ptr<unit::lower_t> read_lower_element(system_t& system, const value_node& element, section_ids_t& ids);

}  // namespace tovrane::battle
