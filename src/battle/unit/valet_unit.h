// An ally ("valet") fighting beside the player. Like the player it keeps its lasting values
// outside the unit: level and experience in its valet record, HP and conditions in its status
// entry of the status store, so an ally that leaves the floor is rebuilt from them. It takes its
// place in the party chain by its `order`.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/system/ally_order_key.h"
#include "battle/unit/npc_unit.h"
#include "data/progress/valet_table.h"

namespace tovrane::battle::unit {

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
 public:
  // `order` is the ally's key in the ally registry; `order_flag` and `extra` are kept for the backup.
  valet_unit_t(const creation_record_t& record, std::int32_t order, bool order_flag, std::int32_t extra);
  ~valet_unit_t() override;

  void write(value_writer& writer) const override;                                      // slot 1
  void update_actor() override;                                                          // 3
  std::int32_t level() const override;                                                   // 12
  std::int32_t record_level() const override;                                            // 13
  std::int32_t best_level() const override;                                             // 14
  std::int32_t level_cap() const override;                                               // 15
  void set_level(level_change_t& out, std::int32_t level) override;                      // 16
  void gain_experience(level_change_t& out, std::int32_t amount) override;               // 17
  void normalize_experience(bool reset) override;                                       // 18
  double hp_raw() const override;                                                       // 23
  bool set_hp_capped(double value, bool clamp, double maximum) override;                // 26
  bool set_hp(double value, bool clamp) override;                                       // 27
  void sight(sight_t& out) override;                                                    // 32
  void equipment_bonus_for(status_t& out, const status_t& status) override;             // 36
  void add_equipment_bonus(status_t& status, const status_t& base) override;            // 37
  bool set_form(const info::unitinf_t* record, bool transformed, bool second, std::int32_t arg) override;  // 39
  std::shared_ptr<const data::passive_map> passive_table() override;                    // 47
  data::condition_passive_map& conditions_for_change() override;                        // 48
  const data::condition_passive_map* conditions() const override;                       // 50
  void drop_caches() override;                                                          // 51
  std::int32_t master_lookup_value() const override;                                    // 53
  std::int32_t decide_turn(bool flag) override;                                         // 54
  double action_weight() const override;                                                // 55

  // The party chain: the nearest ally before this one, else the player; the nearest after it.
  std::shared_ptr<unit_t> previous_unit(bool player_live_only, bool ally_live_only) const override;
  std::shared_ptr<unit_t> next_unit(bool live_only) const override;
  unit_chain_t chain() const override;

  // The first refresh after construction records whether the ally entered fallen; a fallen ally
  // leaves the active set and its stored HP is made full for its next appearance.
  void refresh();

  std::int32_t valet_id = 0;
  std::int32_t extra = 0;
  std::int32_t order = 0;
  bool order_flag = false;
  // The ally's own key in the ally registry ({order, order_flag}); registration may change it.
  ally_order_key_t own_key() const { return {static_cast<std::uint32_t>(order), static_cast<std::uint8_t>(order_flag ? 1 : 0)}; }
  void set_own_key(const ally_order_key_t& key) {
    order = static_cast<std::int32_t>(key.number);
    order_flag = key.flag != 0;
  }
  bool record_bit = false;       // bit 2 of the master's byte 73: treated as holding passive 134
  bool pending_refresh = false;
  bool fallen = false;           // `hp_raw` then reads 0
  std::shared_ptr<const data::passive_map> passive_cache;  // slot 47's table
  std::int32_t sight_range = 0;  // 0: not computed
  std::weak_ptr<unit_t> seen_unit;  // kept by the show-and-hide decision

 private:
  // The valet record, or the shared default {1, 1, 0} without one.
  const data::level_state_t& level_state() const;
  void bump_ally_generation();
};

}  // namespace tovrane::battle::unit
