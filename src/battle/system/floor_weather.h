// The current floor's weather: what falls (0 none, 1 rain, 2 snow) and its flags (bit 0 the
// first time this weather shows in the game; bit 1 rain, or the field record's own flag; bit 2
// snow, which makes the player hungry faster). Replaced whole by every floor load and restore.
// This record is also the floor environment the scripts ask about.
#pragma once

#include <cstdint>

namespace tovrane::battle {

struct floor_keys_t;

struct floor_weather_t {
  static constexpr std::uint8_t none = 0, rain = 1, snow = 2;
  static constexpr std::uint8_t first_time_flag = 0x01, rain_flag = 0x02, hunger_flag = 0x04;

  std::uint8_t weather = 0;
  std::uint8_t flags = 0;
};

// Signed variable 36: bit (1 << weather) once that weather has shown in the game.
inline constexpr std::uint32_t weathers_seen_variable = 36;

// The weather of the floor the keys name, rolled once per floor load: none on a rest floor, in
// mode 3 or without a floor record. A weather whose bit is still clear in signed variable 36 comes
// whenever its chance is above 0 (and sets the bit); later ones come on a boss floor, for a chance
// of 1 or more, or by a draw of the floor state's chance generator. Snow is tried before rain.
floor_weather_t roll_floor_weather(const floor_keys_t& keys);

}  // namespace tovrane::battle
