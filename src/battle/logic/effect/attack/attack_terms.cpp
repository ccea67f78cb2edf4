// The small unit questions of the attack.
#include "battle/logic/effect/attack/attack_terms.h"

#include "battle/logic/orders/log_orders.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/item/passives/item_passives.h"

namespace tovrane::battle::logic {

namespace {
// Answers read-only questions about a unit from its record, its hold and its weapon. Missing data
// gives a neutral answer: race 0, a clear bit, no partner or an empty list. The partner test
// builds on the partner lookup.
constexpr std::int32_t text_race_immunity = 177;
}

std::int32_t unit_race(const unit::unit_t& unit) {
  return unit.info != nullptr ? unit.info->field<std::int32_t>(0x1C) : 0;
}

std::int32_t attacker_element(const unit::unit_t&) { return -1; }

std::shared_ptr<unit::unit_t> hug_partner(const unit::unit_t& unit) {
  // The unit's own hold is asked first; if the held unit is gone, the search goes on to whoever
  // holds this one.
  if (unit.hold) {
    if (auto held = unit.hold->held.lock()) return held;
  }
  if (const std::shared_ptr<unit::hug_t> by = unit.lock_held_by()) return by->holder.lock();
  return nullptr;
}

bool hug_partner_alive(const unit::unit_t& unit) {
  const std::shared_ptr<unit::unit_t> partner = hug_partner(unit);
  // Alive means at least one whole hit point, so 0.5 counts as down.
  return partner && partner->hp_now() >= 1.0;
}

bool record_bit(const unit::unit_t& unit, const std::size_t offset, const std::uint8_t bit) {
  // `offset` must lie inside the record's bytes, as only the record's presence is tested.
  return unit.info != nullptr && (unit.info->bytes[offset] & bit) != 0;
}

std::vector<const info::passiveinf_t*> worn_weapon_passives(const unit::unit_t& unit, const std::int32_t kind) {
  std::vector<const info::passiveinf_t*> out;
  const data::item_container_t& table = data::item_table(data::item_box::belongings);
  const std::size_t at = data::item_find_equipped(table, unit.info != nullptr ? unit.info->id() : 0);
  // An index at or past the table's end means no worn weapon, and must be ruled out before
  // `records[at]` is read.
  if (at >= table.records.size()) return out;
  const data::passive_map passives = data::item_passives(table.records[at], unit.info->id(), true);
  for (const auto& [entry, count] : data::passive_counts(info::passive{kind}, passives)) out.push_back(entry);
  return out;
}

wstring_t race_immunity_line(const info::passiveinf_t& entry, const unit::unit_t& target) {
  return compose_bt_line(text_race_immunity, [&entry, &target](bt_message_t& message) {
    message.replace_name_by_game_id(entry.grant_id());
    unit::append_unit_name(message, target);
  });
}

}  // namespace tovrane::battle::logic
