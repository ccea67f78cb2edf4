// The battle main's taking of the queued presentation entries.
#include "battle/system/battle_queue.h"

#include <utility>

namespace tovrane::battle {

void run_queued_entries(battle_queue_t& queue) {
  for (auto waiting = queue.entries.size(); waiting > 0 && !queue.entries.empty(); --waiting) {
    const battle_queue_t::entry_t entry = std::move(queue.entries.front());
    queue.entries.pop_front();
    if (entry.first) entry.first();
    if (entry.second) entry.second();
    if (queue.count > 0) --queue.count;
  }
}

}  // namespace tovrane::battle
