// The stored form of condition passives: one row {condition id, passive value, remaining turns}
// per entry. Reading gives each row exactly one entry, so a save and a load neither lose nor
// invent a condition.
#pragma once

#include "data/passive/condition_passive_map.h"

namespace tovrane::data {

// Rows equal in id, value and turns take that id and value's passive records in table order,
// one each, starting over when the rows outnumber the records; each entry has the condition
// record of its id and the stored turns. Rows matching no passive record go to `kept`.
void conditions_from_rows(const condition_rows& rows, condition_passive_map& map, condition_rows& kept);
// One row per entry in the map's order, then the kept rows.
condition_rows condition_rows_of(const condition_passive_map& map, const condition_rows& kept);

}  // namespace tovrane::data
