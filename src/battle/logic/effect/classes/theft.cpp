// Stealing items (`steal_t`) and taking money (`take_t`), with their hit tests and judges.
// Thieves are enemies, which keep their loot in their carried record, and valets, which put it
// into the party's theft_belongings and purse; the player never steals. Every draw comes from the
// dungeon state's theft stream, taken afresh at each use.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/helpers/steal_cremation_helpers.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/take_amount.h"
#include "data/bridge/data_io.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/item/containers/item_container.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/record/item_kinds.h"
#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift_draws.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle::logic {
namespace {

// Decides whether a thief may rob a target, picks the loot and moves it, with a battle log line
// for the outcome. Hit tests and judges ask the same two questions: may the thief act
// (`can_steal`, `can_take`), and has the target something to lose (`has_stealable`,
// `target_has_money`). `apply_to_target` repeats the hit test and branches on the target's side,
// because party loot comes from shared tables and enemy loot from the enemy's own record. The loot
// then passes to `give_stolen_item` or `give_money`, which branch on the thief's side. Each effect
// remembers the second answer per target, so it holds while the theft changes what the target
// owns.
constexpr std::int32_t text_enemy_stole = 0x5C, text_item_stolen = 0x9A, text_theft_failed = 0xB3;
constexpr std::int32_t text_valet_took = 0xDD, text_enemy_took = 0xDE, text_take_failed = 0xDF;
constexpr std::int32_t theft_guard_passive = 0x0C;
constexpr std::int32_t theft_counter_floor = 10;
constexpr std::int32_t purse_value = 3;
constexpr std::int32_t enemy_purse_limit = INT32_MAX;
constexpr double worn_equipment_weight = 20.0;

// `party_byte` sorts units for both kinds of theft: bit 0x01 is the player, bit 0x02 a valet, and
// zero sends a unit down the enemy branches. Despite its name, this test reads whichever unit it
// is given.
bool thief_is_player(const unit::unit_t& unit) { return (party_byte(unit) & 0x01) != 0; }
bool is_valet_unit(const unit::unit_t& unit) { return (party_byte(unit) & 0x02) != 0; }
bool on_party_side(const unit::unit_t& unit) { return party_byte(unit) != 0; }
bool is_boss_thief(const unit::unit_t& unit) { return (unit.type & unit::type_bits::leader) != 0; }

// Bit 1 of byte 0x48 of the thief's record: it takes only items of `always_stealable_kind`.
bool thief_is_restricted(const info::unitinf_t* record) { return record != nullptr && (record->flags5() & 0x02) != 0; }

// The weight of an item class in a theft from the party; 0 for a class not listed.
double class_weight(const std::int32_t item_class) {
  // Weights are relative and count per record, not per piece. With one record of 0x21000060 (20)
  // and one of 0x21000020 (3) the total is 23, so the first is drawn about 20 times in 23. Worn
  // equipment bypasses this table and uses its own fixed weight.
  static const std::map<std::int32_t, double> weights = {
      {0x21000020, 3.0}, {0x21000021, 3.0}, {0x21000022, 3.0}, {0x21000023, 3.0}, {0x21000024, 3.0},
      {0x21000030, 6.0}, {0x21000040, 10.0}, {0x21000050, 3.0}, {0x21000060, 20.0}, {0x21000061, 10.0},
      {0x21000062, 1.0}, {0x21000063, 10.0}};
  const auto found = weights.find(item_class);
  return found != weights.end() ? found->second : 0.0;
}

// The classes a theft from an enemy that carries nothing may find, by a uniform index.
constexpr std::array<std::int32_t, 13> stolen_classes = {
    0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024, 0x21000030, 0x21000030,
    0x21000040, 0x21000060, 0x21000061, 0x21000061, 0x21000062, 0x21000062};

// Hands the table out for writing; `can_steal` and `has_stealable`, which just look, go through
// `data::item_table` instead.
data::item_container_t& theft_belongings() { return data::item_table_for_change(data::item_box::belongings); }

// A negative stored value reads as an empty purse, so the room and gain sums below start from 0 or
// more.
std::int32_t party_money() { return std::max(data::get_signed(purse_value), 0); }
std::int32_t money_cap() { return btconfig_int(9, 99999999); }

// Both callers pass the target's level, not the thief's, so the sum depends on who is robbed.
std::int32_t take_amount_at(const info::skillinf_t& row, const std::int32_t level) {
  return data::param_count_at_level(unit::take_amount_rule(row), level);
}

// The candidates shuffled on the theft stream, then walked with r = canonical x total: the first
// whose weight is greater than what is left of r; null when the walk runs out.
template <class Value>
const Value* draw_by_weight(std::vector<data::weighted_t<Value>>& candidates, const double total) {
  // The shuffle and the draw both advance the theft stream, so swapping them would give another
  // result from the same state. With weights 3, 20, 10 in shuffled order, total 33 and a draw of
  // 0.5, r starts at 16.5; 3 is not greater, r drops to 13.5, and 20 is greater, so the second
  // candidate is picked. `total` must be the sum of the listed weights, or the odds shift.
  Xorshift::uniform_shuffle(candidates, data::theft_stream());
  double r = Xorshift::xorshift32_canonical(data::theft_stream()) * total;
  for (const data::weighted_t<Value>& candidate : candidates) {
    if (candidate.weight > r) return &candidate.value;
    r -= candidate.weight;
  }
  // Rounding in the subtractions can leave r at or above the last weight, so callers have to
  // handle null even with a filled list.
  return nullptr;
}

// Identifies an item a valet brings in when its kind is already known on this visit.
void identify_if_known(data::item_t& item) {
  if ((item.flags & data::item_identified) != 0) return;
  // An item with neither flag set, whose master is marked identified, already counts as known; it
  // keeps its flags untouched rather than gaining an explicit one.
  const bool known_from_start = (item.flags & (data::item_unidentified | data::item_identified)) == 0 &&
                                item.info != nullptr && (item.info->item_flags() & data::master_identified) != 0;
  if (known_from_start) return;
  if (data::item_kind_state(data::battle_state(), item.id).value != data::item_kind_identified) return;
  // Sets one flag and clears the other in a single step, so the item never carries both.
  item.flags = (item.flags | data::item_identified) & ~data::item_unidentified;
}

// Puts a stolen item into the party's theft_belongings, identified when its kind is known; false for
// worn equipment or no room.
bool valet_keeps(data::item_t& item) {
  data::item_container_t& table = theft_belongings();
  // The room test runs before anything is changed, so a refused item comes back to the caller
  // unaltered. Identification comes before the insertion, so the record that reaches the table
  // already has its final flags.
  if (item.is_worn() || data::item_can_insert(table, item) != data::item_ok) return false;
  identify_if_known(item);
  data::item_insert_merge(table, item);
  return true;
}

wstring_t stolen_item_line(const std::int32_t id, const data::item_t& item) {
  return compose_bt_line(id, [&item](bt_message_t& message) { data::format_item_name_count(message, item); });
}

void raise_theft_counter(unit::unit_t& thief) {
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&thief);
  if (npc == nullptr) return;
  ai_t& controller = get_ai(*npc);
  // Raises the counter to at least 10 and never lowers it: 3 becomes 10, while 14 stays 14.
  controller.theft_count = std::max(controller.theft_count, theft_counter_floor);
}

// A new record of the master as a theft from an enemy finds it on the floor.
data::item_t new_floor_item(const info::unitinf_t& master, system_t* system) {
  // Equipment gets its flag and owner 0, a stackable type gets the master's initial stack, and
  // other types keep the defaults. Without a system the item is returned without the finishing
  // step.
  data::item_t item;
  item.id = master.id();
  item.info = &master;
  if (data::is_equipment_type(master.type())) {
    item.flags |= data::item_equipment;
    item.set_owner(0);
  } else if (data::is_stack_type(master.type())) {
    item.set_stack(master.initial_stack());
  }
  // Finishing is handed the floor's parameter record and the system's `rng_acq`, not the theft
  // stream, so it must stay separate from the draws that chose the master.
  if (system != nullptr) data::item_finish_new(item, system->floor_params.record, system->rng_acq);
  return item;
}

// The floor's level and the difficulty value choose what a theft may find on the floor.
std::int32_t floor_level(const system_t* system) { return system != nullptr ? system->floor_mode.level : 0; }
std::int32_t difficulty_value(const system_t* system) {
  return system != nullptr && system->difficulty != nullptr ? system->difficulty->difficulty() : 0;
}

// Both ends count: types 6 and 11 are loot, 5 and 12 are not.
bool is_loot_kind(const info::unitinf_t& master) { return master.type() >= 6 && master.type() <= 11; }

}  // namespace

// ---- stealing ----

bool can_steal(const unit::unit_t& thief, const unit::unit_t& target) {
  // These refusals hold for both sides: the player can't be the thief, and a valet can't be the
  // victim, since the goods and money of the party are reached through the player.
  if (is_neutral_or_held(target) || thief_is_player(thief) || is_valet_unit(target)) return false;
  if (!on_party_side(thief)) {
    const auto* const enemy = dynamic_cast<const unit::enemy_unit_t*>(&thief);
    // An ordinary enemy steals with empty hands only; one with the leader bit may steal again
    // while it carries loot.
    return enemy != nullptr && (is_boss_thief(thief) || enemy->stored().items.empty());
  }
  const data::item_container_t& table = data::item_table(data::item_box::belongings);
  // A valet needs a free record slot. This is stricter than the later insertion test, as an item
  // that could merge into an existing stack is refused too when the table is full.
  return table.records.size() < table.limit;
}

bool has_stealable(unit::unit_t& target, const info::unitinf_t* thief_record) {
  const item_filter passes = stealable_item_filter_b(thief_record);
  if (!on_party_side(target)) {
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&target);
    if (enemy == nullptr) return false;
    if (!thief_is_restricted(thief_record) || get_ai(*enemy).stolen_from) return enemy->any_item(passes);
    return true;
  }
  // One unlocked record that passes the filter is enough. This says nothing about the weights in
  // `steal_from_party`, where a hit can still end with the failure line.
  const data::item_container_t& table = data::item_table(data::item_box::belongings);
  return std::any_of(table.records.begin(), table.records.end(),
                     [&passes](const data::item_t& item) { return passes(item) && !item.is_locked_worn(); });
}

bool steal_t::is_hit(status_snapshot_t& target) {
  unit::unit_t& thief = *user->unit;
  if (!can_steal(thief, *target.unit)) return false;
  // `can_steal` is asked before the memo on each call, because the thief's load and the party's
  // room can change during the action. The memo stores 0 for a hit and 1 for a miss, and keeps the
  // first verdict even after the theft has put its own mark on the target.
  if (const auto found = hit_memo.find(target.unit.get()); found != hit_memo.end()) return found->second == 0;
  const bool hit = !target.has_result_marks() && has_stealable(*target.unit, thief.info);
  hit_memo[target.unit.get()] = hit ? 0 : 1;
  return hit;
}

bool steal_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  // Results below 2 are not hits, so they leave before the second hit test and add no log line.
  if (subject.result < 2 || !is_hit(target)) return false;
  if (on_party_side(*target.unit)) return steal_from_party(target);
  auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(target.unit.get());
  return enemy != nullptr && steal_from_enemy(target, *enemy);
}

bool steal_t::steal_from_party(status_snapshot_t& target) {
  unit::unit_t& thief = *user->unit;
  const auto fail = [this, &thief] {
    add_show_log(*act, compose_unit_line(text_theft_failed, thief));
    return false;
  };
  // The guard passive is tested before the stream is touched, so a guarded target costs no theft
  // draws.
  if (target.unit->has_passive(theft_guard_passive)) return fail();
  data::item_container_t& table = theft_belongings();
  const bool restricted = thief_is_restricted(thief.info);
  std::vector<data::weighted_t<std::size_t>> candidates;
  double total = 0.0;
  for (std::size_t i = 0; i < table.records.size(); ++i) {
    const data::item_t& item = table.records[i];
    if (item.is_locked_worn()) continue;
    double weight = 0.0;
    // A restricted thief gives the one kind it accepts weight 1 and the rest 0, which makes its
    // draw uniform. Other thieves use 20 for worn equipment and the class table for the rest.
    if (restricted) weight = item.info != nullptr && item.info->category() == always_stealable_kind ? 1.0 : 0.0;
    else if (item.is_worn()) weight = worn_equipment_weight;
    else if (item.info != nullptr) weight = class_weight(item.info->category());
    if (weight <= 0.0) continue;
    candidates.push_back({weight, i});
    total += weight;
  }
  if (candidates.empty()) return fail();
  const std::size_t* const picked = draw_by_weight(candidates, total);
  if (picked == nullptr) return fail();
  // The copy has to come before `item_erase`, which works on the very record it was taken from.
  // Equipment loses its owner; anything else travels as a stack of 1.
  data::item_t stolen = table.records[*picked];
  if (stolen.is_equipment()) stolen.set_owner(0);
  else stolen.set_stack(1);
  data::item_erase(table, table.records[*picked], false);
  if (!give_stolen_item(target, stolen, text_enemy_stole)) return fail();
  auto* const player = dynamic_cast<unit::player_unit_t*>(target.unit.get());
  // The lost item may have been worn, hence the refresh. The hook may be unset, so it is tested
  // before the call.
  if (player != nullptr && refresh_player_aura) refresh_player_aura(*player, *act);
  return true;
}

bool steal_t::give_stolen_item(status_snapshot_t& target, const data::item_t& item, const std::int32_t text_id) {
  if (item.id == 0) return false;
  unit::unit_t& thief = *user->unit;
  if (!on_party_side(thief)) {
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (enemy == nullptr) return false;
    // The thief's own record takes the item, so the belongings limit plays no part here. `text_id`
    // is used on this branch only; a valet's theft has its fixed line.
    enemy->push_item(item);
    target.item_taken = true;
    add_show_log(*act, stolen_item_line(text_id, item));
    raise_theft_counter(thief);
    return true;
  }
  // `valet_keeps` may identify the item, so it works on a copy and the log line is built from that
  // copy, showing the name as the party will see it.
  data::item_t kept = item;
  if (!valet_keeps(kept)) return false;
  target.item_taken = true;
  add_show_log(*act, stolen_item_line(text_item_stolen, kept));
  return true;
}

bool steal_t::steal_from_enemy(status_snapshot_t& target, unit::enemy_unit_t& enemy) {
  const unit::unit_t& thief = *user->unit;
  data::item_t item;
  if (!thief_is_restricted(thief.info)) {
    item = enemy.take_item(stealable_item_filter(thief));
    // The lucky find is rolled only if the enemy gave up nothing, so a successful take leaves the
    // stream where it was.
    if (item.id == 0 && Xorshift::xorshift32_chance(data::theft_stream(), btconfig_double(97, 0.1))) {
      // The index is uniform over 13 entries, and repeated classes weigh double: 0x21000030 comes
      // up 2 times in 13, 0x21000040 once.
      const std::int32_t wanted = stolen_classes[Xorshift::xorshift32_below(data::theft_stream(), stolen_classes.size())];
      unit_record_candidates candidates;
      double total = 0.0;
      collect_steal_candidates(floor_level(system), difficulty_value(system), wanted, candidates, total);
      if (!candidates.empty()) {
        if (const info::unitinf_t* const* picked = draw_by_weight(candidates, total)) item = new_floor_item(**picked, system);
      }
    }
  } else {
    item = enemy.take_item([](const data::item_t& held) {
      return held.info != nullptr && held.info->category() == always_stealable_kind;
    });
  }
  // The last resort for both kinds of thief: a master chosen from the configuration with the
  // system's generator, kept only if its type is in the loot range.
  if (item.id == 0 && system != nullptr) {
    const info::unitinf_t* const master = info::unitinf_find(data::config_choice(system->generator, false));
    if (master != nullptr && is_loot_kind(*master)) data::make_item_record(item, master, 0);
  }
  if (item.id == 0) return false;
  // Set before the hand-over, so the enemy counts as stolen from whatever `give_stolen_item`
  // answers. `has_stealable` reads this mark.
  get_ai(enemy).stolen_from = true;
  return give_stolen_item(target, item, text_item_stolen);
}

std::int32_t judge_steal(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, const std::int32_t pass) {
  if (can_steal(user, candidate) && has_stealable(candidate, user.info)) return 0;
  // The refusal is normally 1; a thief with the leader bit gets 2 at pass 1.
  return is_boss_thief(user) && pass == 1 ? 2 : 1;
}

// ---- taking money ----

std::int32_t take_room(const unit::unit_t& thief) {
  if (on_party_side(thief)) return std::max(money_cap() - party_money(), 0);
  const auto* const enemy = dynamic_cast<const unit::enemy_unit_t*>(&thief);
  if (enemy == nullptr) return 0;
  const unit::enemy_record& carried = enemy->stored();
  if (!carried.has_take_stock) return enemy_purse_limit;
  // Clamping the stock to 0 first matters: subtracting a negative stock from INT32_MAX would
  // overflow.
  return std::max(enemy_purse_limit - std::max(carried.take_stock, 0), 0);
}

bool can_take(const unit::unit_t& thief, const unit::unit_t& target) {
  if (is_neutral_or_held(target) || thief_is_player(thief) || is_valet_unit(target)) return false;
  // Money taken within the party would only vanish: a valet never takes from the player.
  if (on_party_side(thief) && on_party_side(target)) return false;
  if (take_room(thief) < 1) return false;
  const auto* const enemy = dynamic_cast<const unit::enemy_unit_t*>(&thief);
  // An enemy already holding taken money is refused here, even though `take_room` may still report
  // space. A valet is not an enemy unit and passes with its purse room alone.
  return enemy == nullptr || !enemy->stored().has_take_stock || enemy->stored().take_stock <= 0;
}

bool target_has_money(unit::unit_t& target, const info::skillinf_t& row) {
  // The rule must give a positive sum at the target's level even for an enemy, although the sum
  // then comes from the enemy's stock.
  if (take_amount_at(row, target.level()) <= 0) return false;
  if (on_party_side(target)) return party_money() > 0;
  const auto* const enemy = dynamic_cast<const unit::enemy_unit_t*>(&target);
  return enemy != nullptr && enemy->stock(&row) > 0;
}

bool take_t::is_hit(status_snapshot_t& target) {
  if (!can_take(*user->unit, *target.unit)) return false;
  // As with stealing, the thief's side is tested afresh while the target's verdict is fixed at the
  // first call; otherwise a target emptied by this very effect would turn into a miss.
  if (const auto found = hit_memo.find(target.unit.get()); found != hit_memo.end()) return found->second == 0;
  const bool hit = target_has_money(*target.unit, *record);
  hit_memo[target.unit.get()] = hit ? 0 : 1;
  return hit;
}

bool take_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || !is_hit(target)) return false;
  unit::unit_t& thief = *user->unit;
  const auto fail = [this, &thief] {
    add_show_log(*act, compose_unit_line(text_take_failed, thief));
    return false;
  };
  if (!on_party_side(*target.unit)) {
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(target.unit.get());
    if (enemy == nullptr) return false;
    // The thief's room is passed along as the limit on what leaves the enemy's stock. A sum of 0
    // or less makes `give_money` return false, which leads to the failure line.
    return give_money(target, enemy->take_stock(record, take_room(thief))) || fail();
  }
  if (target.unit->has_passive(theft_guard_passive)) return fail();
  const std::int32_t money = party_money();
  // The purse bounds the sum: a rule value of 500 against 320 in the purse takes 320. The purse is
  // lowered only after the thief has accepted the money, so a refused theft costs nothing.
  const std::int32_t amount = std::min(take_amount_at(*record, target.unit->level()), money);
  if (!give_money(target, amount)) return fail();
  data::set_ivalue(purse_value, money - amount);
  return true;
}

bool take_t::give_money(status_snapshot_t& target, const std::int32_t amount) {
  if (amount <= 0) return false;
  unit::unit_t& thief = *user->unit;
  if (!on_party_side(thief)) {
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&thief);
    if (enemy == nullptr) return false;
    const std::int32_t gain = enemy->add_stock(amount);
    if (gain <= 0) return false;
    target.money_taken = true;
    add_show_log(*act, compose_unit_number_line(text_enemy_took, thief, gain));
    raise_theft_counter(thief);
    return true;
  }
  const std::int32_t money = party_money();
  // The sum is formed in 64 bits because money plus amount can pass the 32-bit range before the
  // cap applies. With 99999950 in the purse, an amount of 100 and a cap of 99999999, the purse
  // ends at the cap and the gain shown is 49.
  const std::int32_t now = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{money} + amount, money_cap()));
  const std::int32_t gain = now - money;
  // Also catches a purse already above the cap, where the gain would be negative and storing `now`
  // would take money away.
  if (gain <= 0) return false;
  data::set_ivalue(purse_value, now);
  target.money_taken = true;
  add_show_log(*act, compose_unit_number_line(text_valet_took, thief, gain));
  return true;
}

std::int32_t judge_take(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  // Tests the same two conditions as the hit test but leaves the memo alone, and ignores the pass
  // number.
  return can_take(user, candidate) && target_has_money(candidate, row) ? 0 : 1;
}

}  // namespace tovrane::battle::logic
