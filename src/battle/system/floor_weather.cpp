// The weather roll of a floor load.
#include "battle/system/floor_weather.h"

#include "battle/system/floor_keys.h"
#include "data/info/floor_records.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"

namespace tovrane::battle {
namespace {

// The field record's bytes the weather reads.
constexpr std::size_t rain_chance_offset = 28;
constexpr std::size_t snow_chance_offset = 32;
constexpr std::size_t weather_flag_byte = 40;  // bit 3: the rain flag whatever falls
constexpr std::size_t switch_byte = 42;        // bit 6: no weather on the boss floor
constexpr std::uint8_t own_rain_flag = 0x08;
constexpr std::uint8_t no_boss_weather = 0x40;
// The floor record's byte 156, bit 2: no weather.
constexpr std::uint8_t no_weather = 0x04;

// One try of a weather with its chance; a NaN chance counts as 0.
bool try_weather(floor_weather_t& result, const std::uint8_t weather, const float chance, const bool boss) {
  if (!(chance > 0.0f)) return false;
  const std::uint32_t bit = 1u << weather;
  const auto seen = static_cast<std::uint32_t>(data::get_signed(weathers_seen_variable));
  bool comes = true;
  if (!(seen & bit)) {
    data::set_ivalue(weathers_seen_variable, static_cast<std::int32_t>(seen | bit));
    result.flags |= floor_weather_t::first_time_flag;
  } else if (!boss) {
    comes = Xorshift::xorshift32_chance(data::floor_chance_generator(data::battle_state()), chance);
  }
  if (comes) result.weather = weather;
  return comes;
}

}  // namespace

floor_weather_t roll_floor_weather(const floor_keys_t& keys) {
  floor_weather_t result;
  if (!keys.record || keys.floor_type() == floor_rest || keys.mode == 3) return result;
  const stratum::fieldinf_t field = stratum::field_record_of_floor(*keys.record);
  if (field.bytes[weather_flag_byte] & own_rain_flag) result.flags |= floor_weather_t::rain_flag;
  const bool boss = keys.floor_type() == floor_boss;
  if ((boss && (field.bytes[switch_byte] & no_boss_weather)) || (keys.record->modify_flags() & no_weather)) return result;
  if (try_weather(result, floor_weather_t::snow, field.field<float>(snow_chance_offset), boss)) {
    result.flags |= floor_weather_t::hunger_flag;
    return result;
  }
  if (try_weather(result, floor_weather_t::rain, field.field<float>(rain_chance_offset), boss)) {
    result.flags |= floor_weather_t::rain_flag;
  }
  return result;
}

}  // namespace tovrane::battle
