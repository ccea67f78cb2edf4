// The computer-controlled opponent. Unlike the player and the allies it owns its lasting values
// in its enemy record, which the battle backup keeps as bytes under "npc": a restored enemy is
// rebuilt from them without rolling anything again. Also the items it carries, what can be
// taken from it, its HP rules with 99999 as "full", and its dying test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "battle/unit/enemy_record.h"
#include "battle/unit/npc_unit.h"

namespace tovrane::battle::unit {

// The value of an HP change that fills the enemy to its cap.
inline constexpr double enemy_full_hp_value = 99999.0;

using item_predicate = std::function<bool(const data::item_t&)>;

class enemy_unit_t : public npc_unit_t {
 public:
  // A fresh enemy of `level`: its seeds stirred when it leads, its record from the level, full
  // HP, perhaps a carried item drawn on the battle's generator.
  enemy_unit_t(const creation_record_t& record, std::int32_t level);
  // An enemy restored from its stored record bytes.
  enemy_unit_t(const creation_record_t& record, std::span<const std::uint8_t> stored);
  ~enemy_unit_t() override;

  // Slot 0 of the seeds: a leading enemy discards draws of its seeds and its controller's.
  void reseed() override;

  void write(value_writer& writer) const override;                                      // slot 1
  bool can_act() const override;                                                         // 11
  std::int32_t level() const override;                                                   // 12
  std::int32_t record_level() const override;                                            // 13
  std::int32_t best_level() const override;                                             // 14
  std::int32_t level_cap() const override;                                               // 15
  void set_level(level_change_t& out, std::int32_t level) override;                      // 16
  void gain_experience(level_change_t& out, std::int32_t amount) override;               // 17
  void normalize_experience(bool reset) override;                                       // 18
  double hp_raw() const override;                                                       // 23
  double max_hp() const override;                                                       // 24
  double natural_max_hp() const override;                                               // 25
  bool set_hp_capped(double value, bool clamp, double maximum) override;                // 26
  bool set_hp(double value, bool clamp) override;                                       // 27
  bool is_dying() const override;                                                       // 28
  void sight(sight_t& out) override;                                                    // 32
  void equipment_bonus_for(status_t& out, const status_t& status) override;             // 36
  void add_equipment_bonus(status_t& status, const status_t& base) override;            // 37
  bool set_form(const info::unitinf_t* record, bool transformed, bool second, std::int32_t arg) override;  // 39
  bool is_object() const override;                                                      // 40
  bool is_bound() const override;                                                       // 41
  bool is_object_b() const override;                                                    // 42
  bool is_solid_object() const override;                                                // 43
  bool is_held() const override;                                                        // 45
  std::shared_ptr<const data::passive_map> passive_table() override;                    // 47
  data::condition_passive_map& conditions_for_change() override;                        // 48
  const data::condition_passive_map* conditions() const override;                       // 50
  void drop_caches() override;                                                          // 51
  std::int32_t decide_turn(bool flag) override;                                         // 54

  // Carried items, front first. An empty predicate throws `std::bad_function_call`.
  void push_item(const data::item_t& item);
  bool any_item(const item_predicate& holds) const;
  bool any_item_for_change(const item_predicate& holds);
  // The first carried item for which the predicate holds, removed; an empty item when none does.
  data::item_t take_item(const item_predicate& holds);
  void clear_items();

  // What can be taken from the enemy by a take skill (action type 62) of `skill`'s amount rule.
  std::int32_t stock(const info::skillinf_t* skill) const;
  // Adds to the stock; answers what was added.
  std::int32_t add_stock(std::int32_t amount);
  // One take of at most the skill's amount for the enemy's level; answers what was taken.
  std::int32_t take_stock(const info::skillinf_t* skill, std::int32_t amount);
  std::int32_t take_all_stock();

  // The record for reading and for a change (its stored bytes then go stale).
  const enemy_record& stored() const;
  enemy_record& stored_for_change();

  mutable enemy_record_holder record;  // reads parse the stored bytes on first access
  std::shared_ptr<const data::passive_map> passive_cache;  // slot 47's table
  std::int32_t sight_range = 0;  // 0: not computed

 private:
  bool has_object_form() const;
  bool holds_bind() const;
  void roll_carried_item();
};

// `_BTL_CarryEnemy`: the enemy of `id` carries a copy of the selected item, which is then
// cleared. Refused (false, the selection kept) without a battle, for an id without a unit or
// one that is no enemy, for an enemy that does not lead and already carries something, and
// without a selected item.
bool carry_selected_item(system_t* system, std::int32_t id);

}  // namespace tovrane::battle::unit
