// The HP changes of a unit's turn end: its conditions and passives (regeneration, poison, the
// bound state, the aura), the floor objects under it, natural recovery and starvation are gathered
// into one record with a log line for each contribution, then applied at once: the HP set, the
// change and its pop-up numbers shown, and a unit below 1 HP dies with its death orders.
//
// Every order made here addresses the unit alone without a source, else the unit and the source.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Who caused a fall: the causer's unit record id and its two kind bytes.
struct killer_descriptor_t {
  std::int32_t kind_id = 0;
  std::uint8_t party = 0;
  std::uint8_t enemy = 0;
};

// Death kinds of the first damage contribution.
namespace hp_death {
inline constexpr std::int32_t none = -1;
inline constexpr std::int32_t bound_by_binder = 0;
inline constexpr std::int32_t poison = 1;
inline constexpr std::int32_t damage = 3;
inline constexpr std::int32_t starvation = 4;
inline constexpr std::int32_t mirror_or_floor = 5;
}  // namespace hp_death

// One unit's HP changes of a turn end.
struct hp_change_t {
  double base_hp = std::numeric_limits<double>::quiet_NaN();  // the maximum HP, read when first needed
  std::int32_t total = 0;
  std::vector<std::int32_t> parts;  // the contributions shown as pop-up numbers, in order
  std::int32_t death_kind = hp_death::none;
  killer_descriptor_t killer;
  double death_delay = 0.0;
  double popup_delay = 0.0;
};

// Part flags of `turn_end_hp_changes`.
inline constexpr std::uint32_t hp_parts_passives = 0x01;       // conditions and passives
inline constexpr std::uint32_t hp_parts_floor_objects = 0x02;  // floor objects under the unit
inline constexpr std::uint32_t hp_parts_all = hp_parts_passives | hp_parts_floor_objects;

// The contributions of one record: where they go and what they report to.
struct hp_change_scope_t {
  hp_change_t& record;
  unit::unit_t& unit;
  order_list& orders;
  const std::shared_ptr<unit::unit_t>& source;
};

// The record's base HP, from the unit's maximum HP when still unset.
double base_hp_of(hp_change_t& record, const unit::unit_t& unit);

// A recovery above 0: n (ties to even, at least 1) joins the total and the pop-ups, and every
// variant of battle text `text` (none for 0) is logged with the unit's name and n.
void add_recovery_part(const hp_change_scope_t& scope, std::int32_t text, double amount);
// A damage below 0, with what its text shows or plays first (the mirror's figures, the poison's
// delay, the bound state's and the floor objects' sounds): n (ties to even, at most -1) joins the
// total and the pop-ups, the first damage decides the death kind and the killer, and line `text`
// shows -n.
void add_damage_part(const hp_change_scope_t& scope, std::int32_t text, std::int32_t death_kind,
                     const killer_descriptor_t& killer, double amount);

// The turn's contributions of the parts `part_flags` names; nothing with `skip`.
void turn_end_hp_changes(unit::unit_t& unit, order_list& orders, const std::shared_ptr<unit::unit_t>& source,
                         hp_change_t& record, std::uint32_t part_flags, bool skip);

// The unit's fractional HP counter: an amount of the other sign first resets it to 0.
void add_hp_fraction(unit::unit_t& unit, std::int32_t amount);
// The whole HP the counter holds (0 below the configured divisor); the counter keeps the rest.
std::int32_t take_whole_hp(unit::unit_t& unit);
// Natural recovery for the unit's level, scaled by its kind-92 passives, into the counter.
void add_natural_recovery(unit::unit_t& unit, double base_hp);
// Starvation damage for the factor into the counter; the amount added.
std::int32_t add_starvation_damage(unit::unit_t& unit, double base_hp, double factor);

// Applies the record: HP, the change order, the pop-ups and, below 1 HP, the death orders (the
// boss's fall orders after them). True when the unit died.
bool apply_hp_change(order_list& orders, unit::unit_t& unit, hp_change_t& record,
                     const std::shared_ptr<unit::unit_t>& source);

}  // namespace tovrane::battle::logic
