// The battle's id types: a unit's id on the battle floor and a unit kind's master id.
#pragma once

#include <cstdint>

namespace tovrane::gameid {

// A unit on the battle floor; 0 names no unit.
enum UNIT_ID : std::int32_t { UNIT_NONE = 0 };
// A unit's master id used as a race.
enum RACE_ID : std::int32_t {};

}  // namespace tovrane::gameid
