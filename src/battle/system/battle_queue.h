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

struct presentation_aux_t {};

}  // namespace tovrane::battle
