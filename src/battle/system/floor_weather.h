// The current floor's weather: what falls (0 none, 1 rain, 2 snow) and its flags (bit 0 the
// first time this weather shows in the game; bit 1 rain, or the field record's own flag; bit 2
// snow, which makes the player hungry faster). Replaced whole by every floor load and restore.
#pragma once

#include <cstdint>

namespace tovrane::battle {

struct floor_weather_t {
  std::uint8_t weather = 0;
  std::uint8_t flags = 0;
};

}  // namespace tovrane::battle
