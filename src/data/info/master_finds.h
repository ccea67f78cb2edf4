// The master-table finds the camp's menus call, under the names they use: the master record of
// an id, the passive run of an id, and the sorted searches over 48-byte and 88-byte records.
// The table finds load their table on first access.
#pragma once

#include <cstdint>
#include <utility>

#include "data/info/skill_records.h"

namespace tovrane::info {

// The record with that id, by bisection over the loaded table; null below the first id, between
// two ids and past the last.
const masterinf_t* find_master_info(std::int32_t id);
// [first, last) of the passive records with that id, in table order.
std::pair<const passiveinf_t*, const passiveinf_t*> find_passive_info_range(std::int32_t id);

// Searches of records sorted by their leading 32-bit id.
std::pair<const passiveinf_t*, const passiveinf_t*> equal_range_48(const passiveinf_t* first,
                                                                   const passiveinf_t* last, std::int32_t id);
const skillinf_t* lower_bound_88(const skillinf_t* first, const skillinf_t* last, std::int32_t id);

}  // namespace tovrane::info
