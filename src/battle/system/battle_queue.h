// The battle system's queue of presentation entries: the presentation's queue callbacks append
// entries, the battle main takes them one at a time and lowers `count` when an entry is done.
// The auxiliary record is owned by the battle system and handed through the presentation as is.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace tovrane::battle {

struct battle_queue_t {
  struct entry_t {
    std::u16string key;
    std::u16string text;
    std::function<void()> first;
    std::function<void()> second;
  };

  std::deque<entry_t> entries;
  std::int32_t count = 0;  // entries queued and not yet done
};

// The battle main's part: runs the entries queued so far, oldest first, each its first function
// then its second, lowering `count` as each is done (a death's chain waits on that count).
// Entries queued while these run wait for the next call.
void run_queued_entries(battle_queue_t& queue);

struct presentation_aux_t {};

}  // namespace tovrane::battle
