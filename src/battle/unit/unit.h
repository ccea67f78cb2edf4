// The base class of every creature on a battle floor: its area, direction and seeds, its
// controllers and caches, the virtual operations in slot order with the behaviour all units
// share (HP rules, events, forms), and the status, passive, skill and condition queries.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "battle/logic/records/logic_types.h"
#include "battle/unit/object.h"
#include "data/info/skill_records.h"
#include "data/passive/condition_passive_map.h"
#include "data/helpers/condition_cleanup.h"
#include "data/passive/condition_passives.h"
#include "data/passive/passive_queries.h"
#include "data/progress/level_rules.h"
#include "data/progress/skill_lists.h"
#include "data/random/xorshift.h"

namespace tovrane::battle::logic {
class warping_t;  // a warp in progress (logic/warp/warpable.h)
}  // namespace tovrane::battle::logic

namespace tovrane::battle::unit {

struct advance_conditions_result_t;
class unit_t;
class hug_t;  // the hold of one unit on another (hug.h)

// A record that carries a unit: the cell the carried unit is shown at.
struct carrier_t {
  std::int32_t x = 0;
  std::int32_t z = 0;
};

// Bits of a unit's `type` word.
namespace type_bits {
inline constexpr std::uint32_t player = 1u << 0;
inline constexpr std::uint32_t ally_mask = 0xFFu;
inline constexpr std::uint32_t player_second_form = 1u << 2;
inline constexpr std::uint32_t ally_second_form = 1u << 3;
inline constexpr std::uint32_t enemy_mask = 0xFF00u;
inline constexpr std::uint32_t leader = 1u << 9;
inline constexpr std::uint32_t enemy_second_form = 1u << 10;
inline constexpr std::uint32_t lower_level = 1u << 11;
}  // namespace type_bits

// The cells a unit covers; right and bottom exclusive.
struct has_area_t {
  std::int32_t size = 1;
  h_rect_t<int> area{};
};

struct has_dir_t {
  std::int32_t dir = 0;
};

// A unit's own generator state.
class has_seeds_t {
 public:
  explicit has_seeds_t(Xorshift::xorshift_t<64> seeds) : seeds(seeds) {}
  virtual ~has_seeds_t() = default;
  // Discards `next_reseed_steps()` values.
  virtual void reseed();
  Xorshift::xorshift_t<64> seeds;
};
// The program-wide count of reseed draws (for tests).
std::uint32_t reseed_calls();
// The steps of one reseed draw: (c + clock ms / 55) mod 13, where c is the program-wide count,
// which then advances. The unit's own reseed and its controller's take their counts from it.
std::uint32_t next_reseed_steps();
namespace test {
// Sets the program-wide reseed count back to 0, so that restores in one process mix alike.
void reset_reseed_calls();
}  // namespace test

// A run of the party chain and the asking unit's index in it (-1 when it is not in the chain).
struct unit_chain_t {
  std::vector<std::shared_ptr<unit_t>> units;
  std::int32_t index = -1;
};

// The party chain of the player and the allies.
class has_unit_chain_t {
 public:
  virtual ~has_unit_chain_t() = default;
  // The unit ahead; the flags skip a player or allies below 1 HP.
  virtual std::shared_ptr<unit_t> previous_unit(bool player_live_only, bool ally_live_only) const = 0;
  virtual std::shared_ptr<unit_t> next_unit(bool live_only) const = 0;
  virtual unit_chain_t chain() const = 0;
};

struct creation_record_t {
  system_t* system = nullptr;
  std::int32_t id = 0;
  const info::unitinf_t* info = nullptr;
  std::shared_ptr<const visual_t> visual;
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t dir = 0;
  Xorshift::xorshift_t<64> seeds{0};
  std::uint32_t type = 0;
  std::shared_ptr<logic::log_t> log;
  std::shared_ptr<logic::ai_t> ai;
  std::shared_ptr<logic::pc_t> pc;
  std::int32_t general = 0;
  std::shared_ptr<hug_t> hold;
};

struct level_change_t {
  std::int32_t kind = 0;
  std::int32_t old_level = 0;
  std::int32_t new_level = 0;
};
// The report of the level rules as a unit gives it.
level_change_t level_change_of(const info::level_result_t& result);

struct sight_t {
  std::int32_t range = 0;
  bool whole_floor = false;
};

using status_t = std::array<double, 4>;  // value 0 is the maximum HP

// The unit's attack skill: its id, its record (null when none) and its kind.
struct attack_record_t {
  std::int32_t skill = 0;
  const info::skillinf_t* skill_record = nullptr;
  std::int32_t kind = 0;
};

// An attack reduced to what the battle logic compares.
struct attack_summary_t {
  bool special = false;
  std::int32_t skill_id = 0;
  data::passive_counts_t values;
  std::int32_t flag = 0;
  std::uint8_t last = 0;
};

struct skill_slots_t {
  std::vector<data::skill_slot_t> slots;
  std::int32_t summary = 0;
};

// A cached skill list; `depth` counts nested builds (used in `skills` only).
struct skill_cache_t {
  std::int32_t depth = 0;
  info::skill_entry_t replacement{};
  std::int32_t mode = 0;
  std::unique_ptr<skill_slots_t> list;
};

// One entry of a kind-95 passive.
struct kind95_entry_t {
  std::int32_t id = 0;
  float first = 0.0f;
  float second = 0.0f;
};
static_assert(sizeof(kind95_entry_t) == 12);

class unit_t : public object_t, public has_seeds_t, public has_area_t, public has_dir_t {
 public:
  explicit unit_t(const creation_record_t& record);
  ~unit_t() override;

  // Slots 0-11.
  void write(value_writer& writer) const override;
  void relink(const id_map_t& ids, std::int32_t arg) override;
  std::vector<event_entry_t> event_entries(std::int32_t kind, std::int32_t arg) const override;
  void append_event_entries(std::vector<event_entry_t>& out, std::int32_t kind, std::int32_t arg) const override;
  bool event_allowed(std::int32_t kind) const override;
  h_rect_t<int> area() const override { return has_area_t::area; }
  void reseed() override {}

  // Slots 12-53.
  virtual std::int32_t level() const = 0;
  virtual std::int32_t record_level() const = 0;
  virtual std::int32_t best_level() const = 0;
  virtual std::int32_t level_cap() const = 0;
  virtual void set_level(level_change_t& out, std::int32_t level) = 0;
  virtual void gain_experience(level_change_t& out, std::int32_t amount) = 0;
  virtual void normalize_experience(bool reset) = 0;
  virtual std::int32_t actor_id() const;
  virtual std::int32_t display_actor_id() const;
  virtual double clamp_to_hp(double x) const;
  virtual double hp_now() const;
  virtual double hp_raw() const = 0;
  virtual double max_hp() const;
  virtual double natural_max_hp() const;
  virtual bool set_hp_capped(double value, bool clamp, double maximum) = 0;
  virtual bool set_hp(double value, bool clamp) = 0;
  virtual bool is_dying() const;
  virtual void attack_with_kind(attack_summary_t& out, std::int32_t& kind);
  virtual void attack(attack_summary_t& out);
  virtual bool has_weapon_attack();
  virtual void sight(sight_t& out) = 0;
  virtual void advance_conditions(std::shared_ptr<advance_conditions_result_t>& out);
  virtual void passive_bonus(status_t& out, const status_t& base);
  virtual void equipment_bonus(status_t& out);
  virtual void equipment_bonus_for(status_t& out, const status_t& status) = 0;
  virtual void add_equipment_bonus(status_t& status, const status_t& base) = 0;
  virtual std::vector<horizontal_t<int>> planned_cells() const;
  virtual bool set_form(const info::unitinf_t* record, bool transformed, bool second, std::int32_t arg);
  virtual bool is_object() const;
  virtual bool is_bound() const;
  virtual bool is_object_b() const;
  virtual bool is_solid_object() const;
  virtual bool ai_stopped() const;
  virtual bool is_held() const;
  virtual std::int32_t controller_flag();
  virtual std::shared_ptr<const data::passive_map> passive_table() = 0;
  virtual data::condition_passive_map& conditions_for_change() = 0;
  virtual void extra_condition_ids(std::vector<std::int32_t>& out);
  virtual const data::condition_passive_map* conditions() const = 0;
  virtual void drop_caches();
  virtual std::int32_t best_level_b() const;
  virtual std::int32_t master_lookup_value() const;

  // Status and passives.
  bool has_passive(std::int32_t kind);
  data::passive_counts_t collect_passives(std::int32_t kind);
  bool test_passives(std::int32_t kind, const data::passive_predicate& holds);
  std::shared_ptr<const data::append_conditions_t> appended_conditions();
  const status_t& compute_status();
  status_t status();
  const attack_record_t& refresh_passive_flag();
  data::passive_counts_t attack_kind86_entries();
  data::passive_counts_t kind86_entries_for(const info::skillinf_t* record);
  attack_summary_t attack_summary();
  const skill_slots_t& skill_list();
  std::vector<std::int32_t> extra_condition_ids_sorted();
  std::vector<kind95_entry_t> kind95_entries();
  std::array<float, 2> kind119_factors();
  // The alternation phases of the turn's advance: 0 without a passive of the own kind (27 for the
  // player's flag, 28 for the controller's word) or when the other kind holds one with a
  // parameter of 0 or less. Otherwise kind 27 gives 1 when one of its parameters is 0 or less,
  // else -1; kind 28 gives -1 when one of its parameters is 0 or less, else 1.
  std::int32_t passive_pair_27();
  std::int32_t passive_pair_28();

  // Conditions.
  bool has_condition(std::int32_t id) const;
  std::vector<data::condition_passive_t> copy_conditions() const;
  data::condition_change_t add_condition(const info::conditioninf_t& condition, std::int32_t duration);
  data::condition_cleanup_t remove_ended_conditions();
  data::condition_cleanup_t tick_conditions();
  data::condition_change_t filter_conditions(std::int32_t id);
  data::condition_change_t clear_conditions();
  void copy_conditions_from(const unit_t& other);
  data::condition_change_t take_conditions(const unit_t& other, bool with_bit5, bool with_bit6);

  std::shared_ptr<std::int32_t> shared_counter();
  std::shared_ptr<hug_t> lock_held_by() const { return held_by.lock(); }

  std::uint32_t type = 0;
  std::shared_ptr<logic::log_t> log;
  std::shared_ptr<logic::ai_t> ai;
  std::shared_ptr<logic::pc_t> pc;
  std::shared_ptr<hug_t> hold;
  std::weak_ptr<hug_t> held_by;
  std::vector<std::weak_ptr<const carrier_t>> carriers;  // the last live one places the unit
  std::vector<std::weak_ptr<logic::warping_t>> warp_list;  // warps that borrowed a place for it, newest last
  std::int32_t general = 0;
  skill_cache_t plain_skills;
  skill_cache_t skills;
  std::int32_t attack_flag = 0;
  std::unique_ptr<attack_record_t> attack_record;
  std::shared_ptr<const data::append_conditions_t> appended;
  bool second_form = false;
  std::weak_ptr<std::int32_t> counter;
  std::uint32_t status_type = 0;
  std::int32_t status_level = 0;
  status_t base_status{};
  bool status_valid = false;  // false until the first computation
  std::unique_ptr<info::skill_entry_t> extra_skill;
  // Natural recovery and starvation gathered in 1/D HP (D: battle configuration 115) until they
  // make whole HP.
  std::int32_t hp_fraction = 0;

 protected:
  // The player's or an ally's form from its stored conditions: `form_bit` and the transformed
  // form with condition 0x24000012, the second form with 0x24000035.
  void take_stored_form(std::uint32_t form_bit);

 private:
  bool condition_test() const;
  void services_write_controllers(value_writer& writer) const;
  std::int32_t attack_skill_from_master();
  void replace_attack_slots(skill_cache_t& cache, std::vector<data::skill_slot_t>& slots);
  void add_tier_skill(std::vector<data::skill_slot_t>& slots);
  void remove_superseded(std::vector<data::skill_slot_t>& slots) const;
  void insert_condition(const data::condition_passive_t& entry, info::passive kind);
};

// Empties the program-wide cache of the last built appended-conditions record.
void reset_appended_cache();

// The value a key scales by the unit's level and HP share (`hp_scaled_value`).
struct hp_scale_params_t {
  std::int32_t levels = 1;
  float lo = 0.0f;
  float hi = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};
double hp_scaled_value(std::int32_t valet_id, const hp_scale_params_t& p, std::int32_t level, double hp,
                       double max_hp);

}  // namespace tovrane::battle::unit
