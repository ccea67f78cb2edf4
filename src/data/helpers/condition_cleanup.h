// Clean-up passes over a conditions store (a condition passive map): one turn of a condition's
// countdown, and the removal of ended or unkept conditions. Each reports whether it removed
// anything and the store's entries as they were before the first removal.
#pragma once

#include <cstdint>
#include <vector>

#include "data/passive/condition_passive_map.h"

namespace tovrane::data {

struct condition_cleanup_t {
  bool removed = false;
  std::vector<condition_passive_t> before;  // empty when nothing was removed
};

// Removes the entries without a passive record; the entries whose record is granted by `id`
// lose 1.0 of their remaining turns and go when below -0.1.
condition_cleanup_t tick_conditions(condition_passive_map& store, std::int32_t id);
// Removes the entries without a passive record or whose record has flag bit 0.
condition_cleanup_t remove_ended_conditions(condition_passive_map& store);
// Keeps only the entries with a passive record whose condition record has flag bit 1.
condition_cleanup_t remove_unkept_conditions(condition_passive_map& store);

}  // namespace tovrane::data
