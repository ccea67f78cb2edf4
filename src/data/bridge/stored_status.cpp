// Statuses and passive bonuses from the stored game data.
#include "data/bridge/stored_status.h"

#include "data/info/unit_records.h"
#include "data/passive/character_passives.h"
#include "data/passive/passive_queries.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::data {
namespace {

constexpr info::passive stat_bonus_kind{1};

}  // namespace

camp::status_t stored_status_of(const std::int32_t character) {
  const info::unitinf_t* const unit = info::unitinf_find(character);
  return unit != nullptr ? info::status_at_level(*unit, player_record().level) : camp::status_t{};
}

camp::status_t stored_passives_of(const std::int32_t character, const camp::status_t& base) {
  camp::status_t out{};
  // The active character's cached map brings the player's condition passives along when the
  // status store exists.
  const shared_passive_map map = character_passive_map(character);
  for (const auto& [record, count] : collect_passives(stat_bonus_kind, *map, nullptr, nullptr)) {
    const std::int32_t index = record->passive_value();
    if (index < 0 || index > 3) continue;  // not a statistic
    const auto i = static_cast<std::size_t>(index);
    const double add = record->weapon_bonus();
    const double mul = record->protector_bonus();
    out[i] += (mul * base[i] + add) * static_cast<double>(count);
  }
  return out;
}

bool stored_passive_held(const std::int32_t character, const std::int32_t kind) {
  const shared_passive_map map = character_passive_map(character);
  return !collect_passives(info::passive{kind}, *map, nullptr, nullptr).empty();
}

}  // namespace tovrane::data
