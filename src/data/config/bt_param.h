// The battle parameters "btParam": free-form parameter objects of skills, items and summons,
// keyed by decimal ids at the top of one tagged-value document, with the readers of numbers and
// weighted id lists the battle logic uses. Loaded on the first look-up; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/info/unit_records.h"
#include "data/weighted_pick.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane {

// Reads "btParam" again, replacing the loaded document. Member keys give their ids by their
// decimal prefix; id 0 is skipped. The parsed tree keeps no member order, so members are
// registered in the order of their key texts and, of two keys with the same id, the one whose
// text sorts first stays.
void btparam_load();
// Frees the document; the next look-up loads it again. Objects handed out before are gone.
void btparam_unload();

// The parameter object of `id`, or an empty object. Valid until `btparam_unload` or the next
// `btparam_load`.
const value_node& btparam_find(std::int32_t id);

// The member `key` as a number: a numeric scalar, or an array's first numeric element; else
// `fallback`.
double btparam_real(const value_node& object, const char* key, double fallback);
// As `btparam_real`, but an array is read from the index `index` answers: the first numeric
// element from there on, or past the end the last element when it is numeric.
double btparam_real_at(const value_node& object, const char* key, const std::function<std::uint32_t()>& index,
                       double fallback);

// The weighted ids of the "deliverable" row `row` (past the end: the last row). A member's key
// is its weight, kept only when finite and above 0; its value is an id or an array of ids (0
// skipped) which, with `split`, share the weight. Members go in the order of their key texts.
data::weighted_id_list btparam_deliverable(const value_node& object, std::uint32_t row, bool split);

struct weighted_unit_list {
  std::vector<data::weighted_t<const info::unitinf_t*>> entries;
  double sum = 0.0;
};
// `btparam_deliverable` without split, keeping only ids with a unit record; the sum is theirs.
weighted_unit_list btparam_deliverable_units(const value_node& object, std::uint32_t row);

}  // namespace tovrane
