// Visitors for the walks over passive records (`any_passive`, `passive_matches`), which call a
// visitor once per unit of each record's multiplicity and stop at the first true. These never
// stop the walk: two sum one of the record's floats into a caller's total (the first for
// weapons, the second for protectors) and one gathers the distinct records.
#pragma once

#include <set>

#include "data/info/skill_records.h"
#include "data/passive/passive_queries.h"

namespace tovrane::data {

using passive_record_set = std::set<const info::passiveinf_t*>;

// total += the record's first float (`weapon_bonus`); the total outlives the walk.
passive_predicate first_value_sum(double* total);
// total += the record's second float (`protector_bonus`).
passive_predicate second_value_sum(double* total);
// Inserts the record's address once; the set outlives the walk.
passive_predicate record_collector(passive_record_set* records);

}  // namespace tovrane::data
