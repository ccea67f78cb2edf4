// What a valet's learning rows and youkon allotments give it: the passive records of the rows'
// skills and of the youkon grants, and its four stats at a level with the kind-1 passive
// bonuses of those records. Both read the valet's allotments as they are at the time of the
// call (a preview changes them for the time of one computation). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>

#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/skill_lists.h"

namespace tovrane::data {

// Passive record (ordered by its place in the loaded table) -> how many sources give it.
using valet_passive_map = std::map<const info::passiveinf_t*, unsigned>;

// The passives of each row's skill, then those of the youkon grants 0x2C010000 + 0x100 k + j for
// j = 1 ... allotment k (k = 1-3, at most 255 each) of the unit's valet record.
valet_passive_map valet_passive_set(std::span<const level_row_t> rows, const info::unitinf_t& unit);

// The four stats at `level` (the unit's growth) plus, for every kind-1 record of the passive
// set whose first parameter names a stat (0-3), rate x base + flat amount, once per source.
std::array<double, 4> valet_stats(std::span<const level_row_t> rows, const info::unitinf_t& unit,
                                  std::int32_t level);

}  // namespace tovrane::data
