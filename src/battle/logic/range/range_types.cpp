// The range records' small helpers.
#include "battle/logic/range/range_types.h"

#include <algorithm>

namespace tovrane::battle::logic {

// Helpers for cell lists and shape records: recognising the mark of an empty cached list,
// allocating a record with or without facing lists, and ordering cells by row.
bool is_nothing_mark(const offset_list& list) { return list.size() == 1 && list.front() == nothing_offset; }

std::shared_ptr<rangeinf_t::offsets_t> make_offsets(bool per_facing) {
  auto offsets = std::make_shared<rangeinf_t::offsets_t>();
  if (per_facing) offsets->by_facing = std::make_unique<std::array<offset_list, 8>>();
  return offsets;
}

void sort_distinct(offset_list& list) {
  const auto row_order = [](const range_offset& a, const range_offset& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  };
  std::sort(list.begin(), list.end(), row_order);
  // `std::unique` drops only adjacent repeats, so the sort must come first.
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace tovrane::battle::logic
