// What the enemy and valet turns call out of line: small cell and number tests, the count of
// units seen on a cell, the first remembered cell, and the screens and orders they apply to their
// candidate lists. Partitions and the remembered-order sort are stable: inside each group, and
// among equal keys, the list keeps its order. The saved-array reader of the controllers' restore
// is `read_next_int_or` (battle/logic/registry/saved_values.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/npc/view_walks.h"
#include "battle/logic/records/logic_types.h"

namespace tovrane::battle::logic {

// One step a turn may take: a facing (0-7), two values of the turn, and the cell index.
struct turn_step_t {
  std::int32_t facing = 0;
  std::int32_t value_a = 0;
  std::int32_t value_b = 0;
  std::int32_t cell = 0;
};
// A candidate with its score (ascending is better).
struct scored_step_t {
  std::int32_t id = 0;
  float score = 0.0f;
  std::int32_t value_a = 0;
  std::int32_t value_b = 0;
};
using turn_step_iter = std::vector<turn_step_t>::iterator;

// The cell lies in the rectangle or in the ring of cells around it.
bool is_near_rect(const h_rect_t<int>& rect, horizontal_t<int> cell);
// The cells are the same or neighbours (diagonals included).
bool is_adjacent_cell(horizontal_t<int> a, horizontal_t<int> b);
// low + ((value - low) mod (high - low)), the remainder in [0, high - low); `low` when the range
// is empty.
std::int32_t wrap_into_range(std::int32_t value, std::int32_t low, std::int32_t high);
// The number of units seen on the cell index.
std::int32_t count_in_view(const in_view_map& seen, std::int32_t cell);
// The first cell of the controller's remembered cells; -1 when it remembers none.
std::int32_t first_remembered_cell(const ai_t& ai);

// Removes, keeping order, every unit found in the list sorted by address; answers the new end.
using unit_ref_iter = std::vector<std::shared_ptr<unit::unit_t>>::iterator;
unit_ref_iter remove_listed(unit_ref_iter first, unit_ref_iter last, const std::vector<const unit::unit_t*>& sorted);
// Candidates facing `facing` first.
turn_step_iter facing_first(turn_step_iter first, turn_step_iter last, std::int32_t facing);
// Candidates facing otherwise than `facing` first, those facing it last.
turn_step_iter others_first(turn_step_iter first, turn_step_iter last, std::int32_t facing);
// Values with bit 0 set first.
std::vector<std::int32_t>::iterator odd_first(std::vector<std::int32_t>::iterator first,
                                              std::vector<std::int32_t>::iterator last);
// Cells within one step of `p` on both axes first.
std::vector<horizontal_t<int>>::iterator near_first(std::vector<horizontal_t<int>>::iterator first,
                                                    std::vector<horizontal_t<int>>::iterator last, horizontal_t<int> p);
// By the place where each candidate's cell first occurs among the controller's remembered cells;
// candidates whose cell it does not remember keep their order after all others.
void sort_by_remembered_order(turn_step_iter first, turn_step_iter last, const ai_t& ai);
// By score, ascending; NaN scores after every number (ties in no fixed order).
void sort_by_score(std::vector<scored_step_t>::iterator first, std::vector<scored_step_t>::iterator last);

}  // namespace tovrane::battle::logic
