// The records the dropping effects build for each thing they put on the floor: the equipment
// drop's entries (`drop_entry_t`) and the flight records of the fall (`act::discard_record_t`,
// built in place at the end of the battle's list). Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/stratum/grid_types.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::logic {

// One piece of equipment the drop put on the floor: its completion token, its cell, the new
// floor object (weakly) and that object's id. Moving an entry moves the token and the reference.
struct drop_entry_t {
  std::shared_ptr<int> token;
  horizontal_t<int> cell{0, 0};
  std::weak_ptr<void> object;
  std::int32_t object_id = 0;
};

// Appends a drop entry; the object is referenced weakly (empty when the caller's reference has no
// owner).
drop_entry_t& make_drop_entry(std::vector<drop_entry_t>& list, std::int32_t object_id,
                              const std::shared_ptr<void>& object, horizontal_t<int> cell, std::shared_ptr<int>&& token);

// Appends a flight record of the object: its id, the flight words 0, the object weakly, the token
// held until the flight begins, the landing cell, the drop's kind and its log text (shared).
act::discard_record_t& emplace_discard_record(std::vector<act::discard_record_t>& list, std::int32_t object_id,
                                              horizontal_t<int> cell, const std::shared_ptr<void>& object,
                                              std::shared_ptr<int>&& token, std::int32_t kind, const wstring_t& text);

// Inserts `count` copies of the pointer at `at` (clamped to the end), keeping the order of the
// others: a piece list with one entry per piece of a dropped item.
template <class T>
void insert_pieces(std::vector<T*>& pieces, std::size_t at, std::size_t count, T* piece) {
  pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(std::min(at, pieces.size())), count, piece);
}

}  // namespace tovrane::battle::logic
