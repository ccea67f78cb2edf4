/*
 * Small helpers without state of their own, for testing cells and for ordering steps, cells and
 * units. The reordering functions work in place on a range. Those that move a preferred part to
 * the front return where it ends and keep the order within both parts.
 */
#include "battle/logic/npc/turn_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tovrane::battle::logic {

// The rectangle grows by one cell on each side: left 2 and right 4 accept columns 1 to 4. The
// 64-bit sums keep extreme edges from overflowing.
bool is_near_rect(const h_rect_t<int>& rect, horizontal_t<int> cell) {
  return std::int64_t{rect.left} - 1 <= cell.x && cell.x < std::int64_t{rect.right} + 1 &&
         std::int64_t{rect.top} - 1 <= cell.y && cell.y < std::int64_t{rect.bottom} + 1;
}

bool is_adjacent_cell(horizontal_t<int> a, horizontal_t<int> b) {
  return std::llabs(std::int64_t{a.x} - b.x) <= 1 && std::llabs(std::int64_t{a.y} - b.y) <= 1;
}

// The result lies from low up to, but not including, high; an empty range gives low. For -1 in 0
// to 8 the remainder is -1, and adding the span gives 7.
std::int32_t wrap_into_range(std::int32_t value, std::int32_t low, std::int32_t high) {
  const std::int64_t span = std::int64_t{high} - low;
  if (span <= 0) return low;
  std::int64_t offset = (std::int64_t{value} - low) % span;
  if (offset < 0) offset += span;
  return static_cast<std::int32_t>(low + offset);
}

std::int32_t count_in_view(const in_view_map& seen, std::int32_t cell) {
  return static_cast<std::int32_t>(seen.count(cell));
}

std::int32_t first_remembered_cell(const ai_t& ai) { return ai.exit_memory.empty() ? -1 : ai.exit_memory.front(); }

// The list must be sorted by pointer for the binary search. Nothing is erased: the caller must cut
// the range at the returned end.
unit_ref_iter remove_listed(unit_ref_iter first, unit_ref_iter last, const std::vector<const unit::unit_t*>& sorted) {
  return std::remove_if(first, last, [&](const std::shared_ptr<unit::unit_t>& unit) {
    return std::binary_search(sorted.begin(), sorted.end(), static_cast<const unit::unit_t*>(unit.get()));
  });
}

turn_step_iter facing_first(turn_step_iter first, turn_step_iter last, std::int32_t facing) {
  return std::stable_partition(first, last, [facing](const turn_step_t& step) { return step.facing == facing; });
}

turn_step_iter others_first(turn_step_iter first, turn_step_iter last, std::int32_t facing) {
  return std::stable_partition(first, last, [facing](const turn_step_t& step) { return step.facing != facing; });
}

std::vector<std::int32_t>::iterator odd_first(std::vector<std::int32_t>::iterator first,
                                              std::vector<std::int32_t>::iterator last) {
  return std::stable_partition(first, last, [](std::int32_t value) { return (value & 1) != 0; });
}

std::vector<horizontal_t<int>>::iterator near_first(std::vector<horizontal_t<int>>::iterator first,
                                                    std::vector<horizontal_t<int>>::iterator last, horizontal_t<int> p) {
  return std::stable_partition(first, last, [p](const horizontal_t<int>& cell) {
    return std::llabs(std::int64_t{cell.x} - p.x) < 2 && std::llabs(std::int64_t{cell.y} - p.y) < 2;
  });
}

void sort_by_remembered_order(turn_step_iter first, turn_step_iter last, const ai_t& ai) {
  const auto& remembered = ai.exit_memory;
  const auto place = [&](const turn_step_t& step) {
    // A cell that is not remembered gets the place past the end, so its steps come last in their
    // old order.
    return static_cast<std::size_t>(std::find(remembered.begin(), remembered.end(), step.cell) - remembered.begin());
  };
  std::stable_sort(first, last, [&](const turn_step_t& a, const turn_step_t& b) { return place(a) < place(b); });
}

void sort_by_score(std::vector<scored_step_t>::iterator first, std::vector<scored_step_t>::iterator last) {
  std::sort(first, last, [](const scored_step_t& a, const scored_step_t& b) {
    // NaN scores sort last. Without these two tests the comparison would break the ordering
    // std::sort requires.
    if (std::isnan(a.score)) return false;
    if (std::isnan(b.score)) return true;
    return a.score < b.score;
  });
}

}  // namespace tovrane::battle::logic
