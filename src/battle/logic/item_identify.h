// Identifying an item kind in the bag while a battle runs.
#pragma once

#include <cstdint>

namespace tovrane::battle::logic {

// Takes the bag for change (its stored form goes stale), then every bag record of the id
// becomes identified (identified bit set, unidentified bit cleared); no record for id 0.
void mark_item_record(std::int32_t id);
// Marks the records and records the kind as known: true when it was not known yet; false for
// id 0 (nothing marked).
bool identify_item_kind(std::int32_t id);

}  // namespace tovrane::battle::logic
