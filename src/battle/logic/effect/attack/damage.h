// The attack's damage: the parameter block of an attack row, where the attacker's passives come
// from, the damage computation with its fatal-blow and critical rolls, and the multiplier steps
// other callers share. Every random draw comes from the dungeon state's named streams (critical,
// fatal, evasion), so a battle replays from its seed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/effect/action_base.h"
#include "data/item/passives/item_passives.h"
#include "data/passive/passive_queries.h"

namespace tovrane::data {
struct item_t;
}
namespace tovrane::info {
struct unitinf_t;
}

namespace tovrane::battle::logic {

// The attack row's parameter block (the row's bytes 0x20 to 0x47), read by its row offsets.
class attack_params_t {
 public:
  explicit attack_params_t(const info::skillinf_t& row) : row_(&row) {}

  bool p0(std::uint8_t bit) const { return (row_->bytes[0x20] & bit) != 0; }
  bool p1(std::uint8_t bit) const { return (row_->bytes[0x21] & bit) != 0; }
  bool p2(std::uint8_t bit) const { return (row_->bytes[0x22] & bit) != 0; }
  bool p3(std::uint8_t bit) const { return (row_->bytes[0x23] & bit) != 0; }
  std::int32_t race() const { return row_->field<std::int32_t>(0x24); }
  std::int32_t critical_percent() const { return static_cast<std::int8_t>(row_->bytes[0x28]); }
  std::int32_t evasion_percent() const { return static_cast<std::int8_t>(row_->bytes[0x29]); }
  std::int32_t fatal_percent() const { return static_cast<std::int8_t>(row_->bytes[0x2A]); }
  float scale() const { return row_->field<float>(0x34); }
  float offset() const { return row_->field<float>(0x38); }
  float ratio() const { return row_->field<float>(0x3C); }
  std::int32_t element() const { return row_->field<std::int32_t>(0x44); }
  // Byte 0x54 bit 7: the row counts as the equipment's own attack.
  bool equipment_row() const { return (row_->bytes[0x54] & 0x80) != 0; }
  const info::skillinf_t& row() const { return *row_; }

 private:
  const info::skillinf_t* row_;
};

// Where an attacker's passives come from: a passive map of its own (an item's) or, without one,
// the unit's passive sources.
struct passive_source_t {
  std::shared_ptr<const data::passive_map> set;  // null: the unit's own passives
  unit::unit_t* unit = nullptr;

  bool has(std::int32_t kind) const;
  // The entries of the kind with the times held, in record order.
  data::passive_counts_t collect(std::int32_t kind) const;
  // Asks `holds` once per time held of each entry until it answers true.
  bool query(std::int32_t kind, const data::passive_predicate& holds) const;
};

// The weapon test W: for a unit whose record has byte 0x48 bit 0x40, P0 bit 1, else P0 bit 0.
bool weapon_test(const unit::unit_t& attacker, const attack_params_t& params);

// Everything one damage computation reads. The pointers may be null where noted.
struct damage_inputs_t {
  status_snapshot_t* attacker = nullptr;
  passive_source_t source;
  status_snapshot_t* target = nullptr;
  const info::skillinf_t* record = nullptr;         // the attack row
  const info::skillinf_t* lead = nullptr;           // the skill's lead record; null none
  const data::item_t* item = nullptr;               // the item in use; null none
  const info::unitinf_t* stat_source = nullptr;     // a floor object's record acting; null none
  action_t* action = nullptr;                       // null: no critical roll
  act::subject_t* subject = nullptr;                // null: no fatal blow, no critical
  bool* fatal_out = nullptr;
  bool reflected = false;
  bool second_mode = false;
  double target_hp = 0.0;
};

struct damage_result_t {
  double damage = 0.0;
  bool equipment = false;  // E
};

// The damage one attack row deals to the target (always computed; see the steps in damage.cpp).
damage_result_t compute_attack_damage(const damage_inputs_t& in);

// The rounding of a damage: its size truncated to an integer (sizes of 2^31 and more give
// 2147483648), the sign kept; NaN gives 0.
double round_attack_damage(double damage);

// The critical roll of `action`'s row against the target; E the equipment flag.
bool roll_critical(action_t& action, status_snapshot_t& target, bool equipment);
// A chance trial on the evasion stream; false without a draw for a chance of 0 or less.
bool roll_evasion(double chance);

// The target's element resistances against the attacker's element bonuses: the damage times
// (Atk - Res + 1).
double passive_damage_multiplier(double damage, std::int32_t element, const damage_inputs_t& in);
// damage + b x damage + a with (a, b) the columns 0 and 1 of the last qualifying kind-`kind`
// entry of the attacker (entries with parameter 0x10 of 1 only for rows with byte 0x55 bits 2
// and 3) or, for the target form, of the target.
double attacker_linear_passive(double damage, std::int32_t kind, const damage_inputs_t& in);
double target_linear_passive(double damage, std::int32_t kind, const damage_inputs_t& in);

// The class column of a unit (0 none, 1 an enemy, 2 a boss) as a passive's float column.
float class_column(const info::passiveinf_t& entry, const unit::unit_t& unit);

// The worn weapon's presentation: the first kind-`kind` entry of the unit with an effect id
// whose item filters accept the worn pieces; false when none.
struct weapon_effect_t {
  std::int32_t id = 0;
  double time = 0.0;
};
bool pick_weapon_effect(unit::unit_t& unit, std::int32_t kind, weapon_effect_t& out);

}  // namespace tovrane::battle::logic
