// Allies: construction over their status entry and valet record, their level, HP and form
// slots, the passive table with the youkon grants, the refresh of a fallen ally, and their
// place in the party chain.
#include "battle/unit/valet_unit.h"

#include <algorithm>
#include <cfloat>

#include "battle/system/system.h"
#include "battle/unit/party_chain.h"
#include "data/item/passives/item_passives.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/progress/youkon.h"
#include "data/state/tables/status_store.h"
#include "data/tagged_numbers.h"

namespace tovrane::battle::unit {
namespace {

constexpr std::int32_t transformed_condition = 0x24000012;
// No finite maximum exceeds this, so HP can be made full without computing the ally's maximum
// first.
constexpr double full_hp = DBL_MAX;

// The valet's status entry, or null; makes nothing but the store's holder.
const data::valet_status_t* find_entry(std::int32_t id) {
  data::status_holder* store = data::find_status_store();
  if (store == nullptr) return nullptr;
  auto& valets = data::lazy_access(*store).valets;
  const auto found = valets.find(id);
  return found != valets.end() ? &data::valet_status(found->second) : nullptr;
}

// The valet's status entry for a change, made when missing; the store goes stale with it.
data::valet_status_t& entry_for_change(std::int32_t id) {
  data::status_holder& store = data::status_store();
  data::player_status_for_change(store);
  return data::valet_status_for_change(store, data::valet_status_entry(store, id));
}

}  // namespace

// Prepares the lasting status entry as well as the unit. An ally with an entry keeps its HP, at
// least 1. One without gets a new entry, normalised experience and full HP.
valet_unit_t::valet_unit_t(const creation_record_t& record, std::int32_t order, bool order_flag, std::int32_t extra)
    : npc_unit_t(record),
      valet_id(base_info != nullptr ? base_info->id() : 0),
      extra(extra),
      order(order),
      order_flag(order_flag),
      record_bit(base_info != nullptr && (base_info->flags6() & 0x04u) != 0) {
  bump_ally_generation();
  data::status_holder& store = data::status_store();
  // Must be read before the next line, which creates a missing entry. Asked afterwards, every ally
  // would look known and a new one would miss its full HP.
  const bool known = data::player_status_for_change(store).valets.contains(valet_id);
  data::valet_status_t& entry = data::valet_status_for_change(store, data::valet_status_entry(store, valet_id));
  if (known) {
    // The inner max also turns a NaN into 0, because the comparison with it is false. NaN,
    // negative and zero HP thus all become 1.
    entry.hp = std::max(1.0, std::max(0.0, entry.hp));  // an ally enters with at least 1 HP
  } else {
    if (data::valet_record_t* valet = valet_id != 0 ? data::valet_record_mut(valet_id) : nullptr) {
      data::normalize_valet_exp(*valet, false);
    }
    entry.hp = full_hp;
  }
  entry.extra = extra;
  pending_refresh = true;
  data::set_valet_active(valet_id, true);
  take_stored_form(type_bits::ally_second_form);
  init_turn_state();
}

// The battle's cached valet list is rebuilt on its next use.
valet_unit_t::~valet_unit_t() { data::note_valet_table_change(); }

// Adds one array after the base unit's values: order, order_flag, extra. The elements carry no
// names, so their positions are the format.
void valet_unit_t::write(value_writer& writer) const {
  unit_t::write(writer);
  value_writer_put_string(writer, "valet", -1);
  value_writer values = value_writer::make_child(writer, tdl::type_array);
  data::tdl_write_unsigned(values, static_cast<std::uint32_t>(order));
  value_writer_put_tag(values, order_flag ? tdl::type_true : tdl::type_false, 0);
  data::tdl_write_signed(values, extra);
  values.close();
}

// The refresh goes first, so the base class's update already sees whether the ally has fallen.
void valet_unit_t::update_actor() {
  refresh();
  party_chain(*this);  // recomputed as the battle logic expects; the run itself is not needed here
  object_t::update_actor();
}

void valet_unit_t::refresh() {
  if (pending_refresh) {
    pending_refresh = false;
    // Recorded once, and from then on hp_raw reads 0 whatever is stored. The refill at the end of
    // this method therefore does not bring this unit back.
    fallen = hp_raw() < 1.0;
  }
  filter_conditions(transformed_condition);
  // Tested before the next line, which may raise the stored HP and so hide that the ally has
  // fallen.
  if (hp_raw() < 1.0 && valet_id != 0) data::set_valet_active(valet_id, false);
  if (data::valet_stored_hp(valet_id) < 1.0) data::set_valet_stored_hp(valet_id, full_hp);
}

const data::level_state_t& valet_unit_t::level_state() const {
  // The method returns a reference, so the default for a missing record has to be an object that
  // outlives the call.
  static const data::level_state_t no_record{};
  const data::valet_record_t* valet = valet_id != 0 ? data::valet_record(valet_id) : nullptr;
  return valet != nullptr ? valet->level : no_record;
}

std::int32_t valet_unit_t::level() const { return level_state().level; }
std::int32_t valet_unit_t::record_level() const { return level_state().level; }
std::int32_t valet_unit_t::best_level() const { return level_state().best_level; }
std::int32_t valet_unit_t::level_cap() const { return data::valet_max_level(); }

// `out` is cleared first and stays so when the ally has no record. Caches are dropped only for a
// change of kind 2.
void valet_unit_t::set_level(level_change_t& out, std::int32_t level) {
  out = {};
  data::valet_record_t* valet = valet_id != 0 ? data::valet_record_mut(valet_id) : nullptr;
  if (valet == nullptr) return;
  // The last argument says that the level goes down: from 20 to 15 it is true, from 20 to 20 or 25
  // false.
  out = level_change_of(data::set_valet_record_level(*valet, level, level < valet->level.level));
  if (out.kind == 2) drop_caches();
}

// An amount of 0 does nothing. A negative amount is applied too, but only a gain can raise the
// best experience.
void valet_unit_t::gain_experience(level_change_t& out, std::int32_t amount) {
  out = {};
  data::valet_record_t* valet = amount != 0 && valet_id != 0 ? data::valet_record_mut(valet_id) : nullptr;
  if (valet == nullptr) return;
  out = level_change_of(data::add_valet_record_exp(*valet, amount));
  if (out.kind == 2) drop_caches();
  if (amount > 0) data::raise_valet_best_exp(valet_id);
}

void valet_unit_t::normalize_experience(bool reset) {
  if (data::valet_record_t* valet = valet_id != 0 ? data::valet_record_mut(valet_id) : nullptr) {
    data::normalize_valet_exp(*valet, reset);
  }
}

// A missing status entry and a negative stored value both read as 0, so callers can test against
// 1.0 without further checks.
double valet_unit_t::hp_raw() const {
  if (fallen) return 0.0;
  const data::valet_status_t* entry = find_entry(valet_id);
  return entry != nullptr ? std::max(0.0, entry->hp) : 0.0;
}

// The clamp flag and the maximum are ignored, and the value is stored without an upper limit. The
// result is always false.
bool valet_unit_t::set_hp_capped(double value, bool, double) {
  const bool was_live = hp_raw() >= 1.0;
  double stored = value == 0.0 ? DBL_MIN : value;  // an exact 0 reads as fallen, never as "no value"
  // Written as a negated comparison so that a NaN is also replaced by 1.
  if (system != nullptr && system->undying && !(stored >= 1.0)) stored = 1.0;
  entry_for_change(valet_id).hp = stored;
  // Only a crossing of 1.0 counts: 12 to 0.5 bumps the generation, 12 to 3 does not. Once `fallen`
  // is set, both readings are 0 and nothing is bumped.
  if ((hp_raw() >= 1.0) != was_live) bump_ally_generation();
  return false;
}

bool valet_unit_t::set_hp(double value, bool clamp) { return set_hp_capped(value, clamp, 0.0); }

void valet_unit_t::sight(sight_t& out) { configured_sight(out, sight_range); }

// With this and the method below doing nothing more, an ally's status() consists of the base
// values and the passive bonus only.
void valet_unit_t::equipment_bonus_for(status_t& out, const status_t&) { out = {}; }
void valet_unit_t::add_equipment_bonus(status_t&, const status_t&) {}

bool valet_unit_t::set_form(const info::unitinf_t* form, bool transformed, bool second, std::int32_t arg) {
  bool changed = false;
  if (((type & type_bits::ally_second_form) != 0) != transformed) {
    type ^= type_bits::ally_second_form;
    // The form bit takes part in the base status and so do the cached tables in the passives, so
    // both are dropped as soon as the bit turns.
    drop_caches();
    changed = true;
  }
  // The base call stands on the left of the || so that it runs even when the bit has already
  // changed.
  return unit_t::set_form(form, transformed, second, arg) || changed;
}

// Builds the table on first use and keeps it until drop_caches. It is handed out as a shared
// pointer, so a caller such as has_passive can finish with its table after the cache is gone.
std::shared_ptr<const data::passive_map> valet_unit_t::passive_table() {
  if (!passive_cache) {
    std::shared_ptr<data::passive_map> table = make_passive_table();
    if (info != nullptr) {
      for (std::int32_t k = 1; k <= 3; ++k) {
        // The grants are looked up by the current record's id, whereas valet_id comes from
        // base_info. With 2 points for k = 3, the grants (3, 1) and (3, 2) are entered.
        const std::int32_t points = data::youkon_grants_earned(info->id(), k);
        for (std::int32_t j = 1; j <= points; ++j) data::fld_table_select(data::youkon_grant_id(k, j), *table, 1);
      }
    }
    passive_cache = std::move(table);
  }
  return passive_cache;
}

data::condition_passive_map& valet_unit_t::conditions_for_change() { return entry_for_change(valet_id).conditions; }

// Never null: an ally without an entry gets the shared empty map. has_passive therefore always
// consults the ally's passive table when its use of sources is not switched off.
const data::condition_passive_map* valet_unit_t::conditions() const {
  static const data::condition_passive_map none;
  const data::valet_status_t* entry = find_entry(valet_id);
  return entry != nullptr ? &entry->conditions : &none;
}

void valet_unit_t::drop_caches() {
  passive_cache.reset();
  sight_range = 0;
  unit_t::drop_caches();
}

// Handed by skill_list to the choice of the master's skills. An ally missing from the rank map
// counts as 0.
std::int32_t valet_unit_t::master_lookup_value() const {
  const data::int_map& ranks = data::valet_youriki_map(data::game_tables().valet_youriki_rank);
  const auto found = ranks.find(valet_id);
  return found != ranks.end() ? found->second : 0;
}

std::int32_t valet_unit_t::decide_turn(bool flag) { return logic_decide_turn(flag); }

double valet_unit_t::action_weight() const {
  return system != nullptr && system->services != nullptr ? system->services->valet_action_weight(*this) : 0.0;
}

// The neighbours are searched from own_key, so order and order_flag must agree with the key under
// which the ally is registered.
std::shared_ptr<unit_t> valet_unit_t::previous_unit(bool player_live_only, bool ally_live_only) const {
  return system != nullptr ? system->previous_ally(*this, own_key(), player_live_only, ally_live_only) : nullptr;
}

std::shared_ptr<unit_t> valet_unit_t::next_unit(bool live_only) const {
  return system != nullptr ? system->next_ally(*this, own_key(), live_only) : nullptr;
}

unit_chain_t valet_unit_t::chain() const { return party_chain(*this); }

// Called when an ally is constructed and when its HP crosses 1.0 in set_hp_capped. Without a
// system there is no counter to raise.
void valet_unit_t::bump_ally_generation() {
  if (system != nullptr) ++system->ally_generation;
}

}  // namespace tovrane::battle::unit
