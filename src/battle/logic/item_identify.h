// Identifying an item kind in the bag while a battle runs.
#pragma once

#include <cstdint>

namespace tovrane::battle::logic {

// Every bag record of the id becomes identified (identified bit set, unidentified bit cleared).
void mark_item_record(std::int32_t id);

}  // namespace tovrane::battle::logic
