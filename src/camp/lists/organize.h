// The organize order of the item lists: the stacks of a container merged, then its records
// sorted stably by wearer, identification, order key, type, further words, value and stack.
// The order is not a strict weak order when identified and unidentified items of different
// families meet, so the sort is a hand-written stable merge sort whose result depends only on
// the input. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/item/containers/item_container.h"
#include "data/item/passives/item_stats.h"

namespace tovrane::camp {

// The reference of the order: the active character and its four status values.
struct organize_reference_t {
  std::int32_t unit = 0;
  data::item_stats_t status{};
};

// Negative when `a` goes first, positive when `b` does, 0 when they are equal in every key.
int organize_compare(const data::item_t& a, const data::item_t& b, const organize_reference_t& reference);
// Sorts the records stably in the organize order (insertion sort up to 32 records, merges of
// 32-record runs above that).
void organize_sort(std::vector<data::item_t>& records, const organize_reference_t& reference);
// Merges the container's partial stacks, then sorts it.
void organize_container(data::item_container_t& container, const organize_reference_t& reference);

}  // namespace tovrane::camp
