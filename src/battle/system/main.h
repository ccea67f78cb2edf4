// The running battle's main object: the turn state the battle system keeps while a battle runs
// on a dungeon floor. The data bridge holds a plain pointer to it; the presentation reaches it
// through the battle system's weak reference. The turn operations and the presentation add the
// members they read and write.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "battle/gameid.h"

namespace tovrane::battle {

class system_t;

// What the presentation reads of a unit: the kind of figure it shows and two status bytes
// (first byte bits 2 and 3, second byte bit 2 select the unit's size factors).
struct unit_record_t {
  gameid::RACE_ID actor_id{};
  std::array<std::uint8_t, 2> status{};
};

class main_t {
 public:
  explicit main_t(system_t* system) : system(system) {}
  main_t(const main_t&) = delete;
  main_t& operator=(const main_t&) = delete;

  // The record of a unit, or null for a unit without one.
  const unit_record_t* unit_record(const gameid::UNIT_ID unit) const {
    const auto found = unit_records.find(unit);
    return found != unit_records.end() ? &found->second : nullptr;
  }

  system_t* system = nullptr;  // the battle this object runs; outlives it
  std::map<gameid::UNIT_ID, unit_record_t> unit_records;
};

}  // namespace tovrane::battle
