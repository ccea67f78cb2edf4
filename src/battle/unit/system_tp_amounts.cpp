// The TP amounts of the battle logic and the watched-unit test they read: members of `system_t`
// (battle/system/system.h) defined beside the units, since the system sits below them.
#include <cmath>
#include <limits>
#include <optional>

#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"

namespace tovrane::battle {
namespace {

// Battle-config entries of the TP amounts: the watched-unit rate, the first miasma stage's rate
// (each stage three entries on), and the two amounts a watched unit never raises.
constexpr std::int32_t tp_watched_rate_entry = 52;
constexpr std::int32_t tp_miasma_rate_entry = 56;
constexpr std::int32_t tp_special_unit_entry = 49;
constexpr std::int32_t tp_boss_group_entry = 50;

// The watched-unit rate, read once per program run.
double tp_watched_rate() {
  static const double rate = btconfig_double(tp_watched_rate_entry, 1.0);
  return rate;
}

// x + 0.5 truncated toward zero; NaN and values beyond the integers give -2147483648.
std::int32_t tp_round(const double x) {
  const double rounded = std::trunc(x + 0.5);
  constexpr double low = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  if (!(rounded >= low && rounded <= high)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

bool system_t::any_guarded_unit_alive() {
  while (!guarded_units.empty()) {
    const std::shared_ptr<unit::unit_t> unit = guarded_units.back().lock();
    if (unit && unit->hp_raw() >= 1.0) return true;
    guarded_units.pop_back();
  }
  return false;
}

std::int32_t system_t::tp_amount(const std::int32_t value, const bool watched) {
  double amount = static_cast<double>(value);
  if (watched) amount *= tp_watched_rate();
  // Stages past the configuration's ids read no entry.
  if (miasma_stage >= 0 && miasma_stage <= (std::numeric_limits<std::int32_t>::max() - tp_miasma_rate_entry) / 3) {
    if (tp_stage_rate_.stage != miasma_stage) {
      tp_stage_rate_ = {miasma_stage, btconfig_double(tp_miasma_rate_entry + 3 * miasma_stage, 1.0)};
    }
    amount *= tp_stage_rate_.rate;
  }
  const double factor = difficulty != nullptr ? static_cast<double>(difficulty->factor(3)) : 1.0;
  return tp_round(factor * amount);
}

std::int32_t system_t::tp_amount_for(const std::int32_t id) {
  const bool watched = id != tp_special_unit_entry && id != tp_boss_group_entry && any_guarded_unit_alive();
  return tp_amount(btconfig_int(id, 1), watched);
}

std::int32_t system_t::tp_amount_unit() { return tp_amount(1, any_guarded_unit_alive()); }

}  // namespace tovrane::battle
