// Giving an item an append: the extra append, the lock, or an append kind in one of its slots,
// with the slots shuffled after every change by the stored shuffle state (integer value 23).
#pragma once

#include <cstdint>

#include "data/item/record/item_record.h"

namespace tovrane::data {

inline constexpr std::uint32_t append_shuffle_value = 23;
inline constexpr std::int32_t append_extra_request = 0x13;
inline constexpr std::int32_t append_lock_request = 0x29;

// Whether the item changed. Kinds <= 0 do nothing; 0x29 locks unlocked equipment whose master
// does not lock when worn; only weapons and protectors take 0x13 (the extra append, unless the
// item already grants kind 3 with 0x24000014) or an append kind.
bool item_add_append(item_t& item, std::int32_t kind);
// Whether `item_add_append` would change the item; the item and value 23 stay as they were.
bool item_try_append(item_t& item, std::int32_t kind);

}  // namespace tovrane::data
