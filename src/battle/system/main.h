// The running battle's main object: the turn state the battle system keeps while a battle runs
// on a dungeon floor. The data bridge holds a plain pointer to it; the presentation reaches it
// through the battle system's weak reference. The turn operations and the presentation add the
// members they read and write.
#pragma once

namespace tovrane::battle {

class system_t;

class main_t {
 public:
  explicit main_t(system_t* system) : system(system) {}
  main_t(const main_t&) = delete;
  main_t& operator=(const main_t&) = delete;

  system_t* system = nullptr;  // the battle this object runs; outlives it
};

}  // namespace tovrane::battle
