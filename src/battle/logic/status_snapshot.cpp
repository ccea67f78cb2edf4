// Taking a unit's snapshot as an action begins, the routines that read it, and the passive sums.
#include "battle/logic/status_snapshot.h"

#include "battle/act/unit_helpers.h"
#include "battle/logic/unit_sides.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::uint8_t kBossClassBit = 0x02;  // enemy byte
constexpr std::int32_t kExpShareKind = 15;    // passive kind that `passive_sum_lambda` sums

// The boss bit wins over the other bits: an enemy byte of 0x03 gives 2, 0x01 gives 1 and 0 gives
// 0.
std::int32_t foe_class_of(const std::uint8_t enemy) { return (enemy & kBossClassBit) != 0 ? 2 : enemy != 0 ? 1 : 0; }

float passive_entry_value(const info::passiveinf_t& entry) { return entry.field<float>(32); }

}  // namespace

status_snapshot_t::status_snapshot_t(std::shared_ptr<unit::unit_t> held) : unit(std::move(held)) {
  unit::unit_t& u = *unit;
  max_hp = u.max_hp();
  unit_ptr = &u;
  const std::uint8_t enemy = enemy_byte(u);
  foe = enemy != 0 ? 1 : 0;
  foe_class = foe_class_of(enemy);
  // The status comes before the two bonuses, because both are worked out from it.
  status = u.compute_status();
  u.passive_bonus(bonus_status, status);
  u.equipment_bonus_for(equipment_status, status);
  in_pinch = u.is_dying();
  hidden = act::is_unit_free(u);
}

bool status_snapshot_t::set_hp(const double value) {
  const bool taken = unit->set_hp_capped(value, false, max_hp);
  // Taking HP may move the unit's maximum, so it is read again here; the next call and
  // `current_hp_of` then cap against the new figure.
  if (taken) max_hp = unit->max_hp();
  return taken;
}

bool status_snapshot_t::is_down() const { return unit->hp_raw() < 1.0; }

double current_hp_of(const status_snapshot_t& snapshot) { return snapshot.unit->clamp_to_hp(snapshot.max_hp); }

double sum_passive_value(unit::unit_t& unit, const std::int32_t kind) {
  double sum = 0.0;
  // The callback answers false on every path, so the walk goes on to the next entry instead of
  // stopping at the first match.
  unit.test_passives(kind, [&](const info::passiveinf_t& entry) {
    const std::int32_t required = entry.passive_param();
    const std::int32_t excluded = entry.id_pattern(1);
    // Exclusion is tested first: an entry whose excluded and required conditions are both present
    // adds nothing.
    if (excluded != 0 && unit.has_condition(excluded)) return false;
    if (required != 0 && !unit.has_condition(required)) return false;
    sum += passive_entry_value(entry);
    return false;
  });
  return sum;
}

// Adds on to what the caller already has in `sum` and never resets it, so several units can share
// one total.
void passive_sum_lambda(double& sum, unit::unit_t* const unit) {
  if (unit == nullptr) return;
  unit->test_passives(kExpShareKind, [&](const info::passiveinf_t& entry) {
    sum += passive_entry_value(entry);
    return false;
  });
}

}  // namespace tovrane::battle::logic
