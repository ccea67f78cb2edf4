// The unit of the player character. It keeps almost nothing itself: its level and experience
// are the player record's, its HP, MP, TP, gauge and conditions the status store's, so the
// values carry over from floor to floor and into the save. It caches its equipment bonus, heads
// the party chain, and comes with the operations on the player's stored battle values.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/unit/unit.h"

namespace tovrane::battle::unit {

// The equipment bonus computed for one input, kept until the item generation or the input moves.
struct bonus_cache_t {
  std::uint32_t item_generation = 0;
  status_t input{};
  status_t bonus{};
};

class player_unit_t : public unit_t, public has_unit_chain_t {
 public:
  explicit player_unit_t(const creation_record_t& record);
  ~player_unit_t() override;

  void update_actor() override;                                                          // slot 3
  std::int32_t level() const override;                                                   // 12
  std::int32_t record_level() const override;                                            // 13
  std::int32_t best_level() const override;                                              // 14
  std::int32_t level_cap() const override;                                               // 15
  void set_level(level_change_t& out, std::int32_t level) override;                      // 16
  void gain_experience(level_change_t& out, std::int32_t amount) override;               // 17
  void normalize_experience(bool reset) override;                                       // 18
  std::int32_t display_actor_id() const override;                                       // 20
  double hp_raw() const override;                                                       // 23
  bool set_hp_capped(double value, bool clamp, double maximum) override;                // 26
  bool set_hp(double value, bool clamp) override;                                       // 27
  void attack_with_kind(attack_summary_t& out, std::int32_t& kind) override;            // 29
  bool has_weapon_attack() override;                                                    // 31
  void sight(sight_t& out) override;                                                    // 32
  void advance_conditions(std::shared_ptr<advance_conditions_result_t>& out) override;  // 33
  void passive_bonus(status_t& out, const status_t& base) override;                     // 34
  void equipment_bonus_for(status_t& out, const status_t& status) override;             // 36
  void add_equipment_bonus(status_t& status, const status_t& base) override;            // 37
  bool set_form(const info::unitinf_t* record, bool transformed, bool second, std::int32_t arg) override;  // 39
  std::shared_ptr<const data::passive_map> passive_table() override;                    // 47
  data::condition_passive_map& conditions_for_change() override;                        // 48
  void extra_condition_ids(std::vector<std::int32_t>& out) override;                    // 49
  const data::condition_passive_map* conditions() const override;                       // 50
  void drop_caches() override;                                                          // 51

  // The party chain: the player heads it; the next unit is the first ally.
  std::shared_ptr<unit_t> previous_unit(bool player_live_only, bool ally_live_only) const override;
  std::shared_ptr<unit_t> next_unit(bool live_only) const override;
  unit_chain_t chain() const override;

  // The debug console's level change: capped at configuration entry 6, experience kept; a new
  // best level drops the caches.
  void set_console_level(level_change_t& out, std::int32_t level);

  std::set<std::int32_t> marks;        // carried for the battle logic
  std::uint8_t mark_flag = 0;          // carried for the battle logic
  std::vector<std::int32_t> mark_list; // carried for the battle logic
  std::int32_t valet_hold = 0;         // while not 0, valets use no skill with an attack effect row
  std::unique_ptr<bonus_cache_t> bonus_cache;
  // The deviltry arts not yet affordable when a DP gain began; used only by that gain.
  std::vector<const info::skillinf_t*> art_scratch;
  bool art_scratch_busy = false;

 private:
  const status_t& bonus_for(const status_t& input);
  std::int32_t weapon_skill();
};

// The player's stored battle values (the status store's player status; a change marks it stale).
// HP: stored as given, but below 1 while `system` is undying it stores 1; answers false.
bool set_player_hp(const system_t* system, double hp);
std::int32_t player_mp();
std::int32_t player_tp();
float player_gauge();
void set_player_mp(std::int32_t mp);
void set_player_tp(std::int32_t tp);
void set_player_gauge(float gauge);
// `value` when below the stored value, else the stored value floored at 0.
std::int32_t clamp_to_player_mp(std::int32_t value);
std::int32_t clamp_to_player_tp(std::int32_t value);
float clamp_to_player_gauge(float value);
// Signed value 14.
std::int32_t player_mp_max();
// The stored MP within [0, the maximum].
std::int32_t player_mp_now();
// Configuration entry 4 (default 1), or entry 3 (default 1) plus the floor's TP bonus when that
// is smaller, floored at 0.
std::int32_t player_tp_max();
std::int32_t player_tp_now();
// The largest group of the devil skill list of limit 99, read once for the run.
float player_gauge_max();

struct player_maxima_t {
  double hp = 0.0;
  std::int32_t mp = 0;
  std::int32_t tp = 0;
  float gauge = 0.0f;
};
player_maxima_t player_maxima(unit_t& player);

// The OR of the values of the player's kind-16 passives, kept in the status until the passive
// caches are invalidated.
std::int32_t player_kind16_bits(unit_t& player);

// The player's passive bonus for `input`: the kind-1 passives, then the floor's real bonus on
// value 0. The data bridge asks it too.
void passive_scan_values(unit_t& player, status_t& out, const status_t& input);

namespace test {
// Forgets the gauge maximum read for the run.
void reset_player_gauge_max();
}  // namespace test

}  // namespace tovrane::battle::unit
