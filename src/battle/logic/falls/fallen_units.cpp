// A fallen unit's handling, its item drops and the departures of captured units.
#include "battle/logic/falls/fallen_units.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/falls/dp_gauge.h"
#include "battle/logic/falls/fall_rewards.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/floor_keys.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_config.h"
#include "data/drop/drop_merge.h"
#include "data/info/floor_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/new_items/item_finish.h"
#include "data/passive/condition_passives.h"
#include "data/passive/passive_queries.h"
#include "data/progress/valet_table.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/value_stores.h"
#include "data/weighted_pick.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t fall_darkness_passive = 131;
constexpr std::int32_t fall_conditions_passive = 125;

constexpr std::uint8_t fallen_boss_bit = 0x02;         // of the foe byte
constexpr std::uint8_t fallen_further_foe_bit = 0x04;  // of the foe byte
constexpr std::uint8_t foe_classes = 0x05;      // bits 0 and 2 of the foe byte
constexpr std::uint8_t held_party_bits = 0x0C;  // of the party byte: the player or a valet under condition 0x24000012

constexpr std::size_t neutral_drop_byte = 69;
constexpr std::uint8_t neutral_drop_bit = 0x08;  // the kind may be dropped by a neutral unit
constexpr std::uint8_t no_drop_bit = 0x40;       // the unit gives no drop and no DP
constexpr std::size_t fallen_boss_exempt_byte = 75;
constexpr std::uint8_t fallen_boss_exempt_bit = 0x04;
constexpr std::size_t special_drop_byte = 73;
constexpr std::uint8_t no_special_drop_bit = 0x40;
constexpr std::size_t skill_dp_byte = 82;
constexpr std::uint8_t skill_no_dp_bit = 0x01;

constexpr std::int32_t boss_floor_kind = 5;
constexpr std::uint32_t boss_cell_x_value = 19;
constexpr std::uint32_t boss_cell_y_value = 20;
constexpr std::uint32_t boss_facing_value = 21;

constexpr std::int32_t neutral_drop_chance_entry = 162;
constexpr std::int32_t kind6_weight_entry = 163;
constexpr std::int32_t departure_exp_entry = 25;
// Each number is the entry of a weight, and the entry after it holds the kind id: 146 and 147 form
// the first pair.
constexpr std::array<std::int32_t, 4> special_pair_entries{146, 148, 150, 152};
constexpr std::int32_t favoured_drop_kind = 6;

// The grade 0 to 2 of `award_fall_dp` is added to this, so falls ask for the amounts 48 to 50 and
// a departure for 51.
constexpr std::int32_t dp_award_base = 48;
constexpr std::int32_t departure_dp_award = 51;


bool is_neutral(const unit::unit_t& unit) { return is_neutral_unit(unit); }

std::uint8_t info_byte(const info::unitinf_t* record, const std::size_t offset) {
  return record != nullptr ? record->bytes[offset] : 0;
}

bool held_party(const unit::unit_t& unit) { return (party_byte(unit) & held_party_bits) != 0; }

horizontal_t<int> centre_cell(const unit::unit_t& unit) {
  return stratum::float_to_grid_point(stratum::grid_rect_center(unit.area()));
}

// The cell the kotodama and youkon rise from: the player's centre, else the fallen unit's.
horizontal_t<int> popup_cell(system_t& battle, const unit::unit_t& fallen) {
  const std::shared_ptr<unit::unit_t> player = battle.player();
  return centre_cell(player ? *player : fallen);
}

void add_pending_youkon(const std::int32_t amount, const horizontal_t<int> cell) {
  auto& pending = data::global_object().pending_youkon;
  for (std::int32_t i = 0; i < amount; ++i) pending.push_back({cell.x, cell.y});
}

// The reward sinks of `award_exp` and the others, forwarding to the fall's reports.
fall_reward_sinks_t reward_sinks(const defeat_sinks& sinks) {
  // The lambdas hold `sinks` by reference, so the returned sinks must not be used after the
  // caller's `defeat_sinks` is gone.
  fall_reward_sinks_t rewards;
  rewards.exp = [&sinks](unit::unit_t& receiver, unit::unit_t& fallen, std::int32_t amount) {
    sinks.report_gain(receiver, fallen, amount);
  };
  rewards.level = [&sinks](unit::unit_t& receiver, unit::unit_t& fallen, const info::level_result_t& result,
                           std::int32_t old_level, bool first) {
    sinks.report_level(receiver, fallen, result, old_level, first);
  };
  rewards.youriki = [&sinks](std::int32_t valet_kind, unit::unit_t& fallen, std::int32_t amount) {
    sinks.report_race_gain(static_cast<gameid::RACE_ID>(valet_kind), fallen, amount);
  };
  rewards.money = [&sinks](unit::unit_t& fallen, std::int32_t amount) { sinks.report_unit_gain(fallen, amount); };
  return rewards;
}

// A new item of the kind with the floor's appends, level and identity.
data::item_t new_floor_item(system_t& battle, const info::unitinf_t& kind) {
  data::item_t item;
  data::make_item_record(item, &kind, 0);
  data::item_finish_new(item, battle.floor_params.record, battle.rng_acq);
  return item;
}

// The carried items, taken out of the enemy record (none for another unit).
std::deque<data::item_t> take_carried_items(unit::unit_t& fallen) {
  std::deque<data::item_t> taken;
  auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&fallen);
  // The swap empties the enemy's list, so a second call gives nothing and no item can be handed
  // out twice. The writable record is asked for only when there is something to take.
  if (enemy != nullptr && !enemy->stored().items.empty()) taken.swap(enemy->stored_for_change().items);
  return taken;
}

// The neutral unit's drop: the chance of entry 162 on the floor state's drop stream, then a kind
// of the floor's drop table.
void drop_neutral_item(system_t& battle, unit::unit_t& fallen, const discard_sink_t& sink) {
  Xorshift::xorshift_t<32>& generator = data::drop_stream();
  // The chance and the choice use the same stream, in this order; a failed chance ends here
  // without drawing for the kind.
  if (!Xorshift::xorshift32_chance(generator, btconfig_double(neutral_drop_chance_entry, 0.1))) return;
  data::weighted_id_list table;
  const std::int32_t difficulty = battle.difficulty != nullptr ? battle.difficulty->difficulty() : 0;
  data::drop_weighted_items(floor_number_of(battle.floor_mode.layout_key), difficulty, table);
  const info::unitinf_t* const kind = info::unitinf_find(pick_neutral_drop(table, generator));
  if (kind == nullptr) return;
  drop_object_near(fallen, new_floor_item(battle, *kind), drop_placement_mode, sink);
}

// The chance of the special drop: the difficulty's float for the floor's dungeon.
double special_drop_chance(const system_t& battle) {
  if (battle.difficulty == nullptr) return 0.0;
  const info::floorinf_t* const floor = battle.floor_record();
  return battle.difficulty->special_drop_chance(floor != nullptr ? info::stage_shift_group(floor->stage_id()) : 0);
}

// The special drop's kind: a weighted choice among the configured pairs {weight, kind id}.
std::int32_t special_drop_kind(Xorshift::xorshift_t<64>& generator) {
  // Pairs whose kind id is 0 are left out with their weight. With weights 3 and 1 and the other
  // two pairs unset, the first kind comes up in 3 of 4 picks on average.
  data::weighted_id_list pairs;
  for (const std::int32_t entry : special_pair_entries) {
    const std::int32_t kind = btconfig_int(entry + 1, 0);
    if (kind != 0) pairs.add(btconfig_double(entry, 0.0), kind);
  }
  if (pairs.entries.empty()) return 0;
  const data::weighted_id_t* const picked = data::weighted_pick(generator, pairs, pairs.sum);
  return picked != nullptr ? picked->value : 0;
}

void drop_special_item(system_t& battle, unit::unit_t& fallen, const discard_sink_t& sink) {
  if (!Xorshift::xorshift_chance(battle.generator, special_drop_chance(battle))) return;
  const info::unitinf_t* const kind = info::unitinf_find(special_drop_kind(battle.generator));
  if (kind != nullptr) drop_object_near(fallen, new_floor_item(battle, *kind), drop_placement_mode, sink);
}

// Experience times 1.0 plus every kind-15 value of the player and the living chain.
double exp_share_factor(system_t& battle) {
  double sum = 1.0;
  if (const std::shared_ptr<unit::unit_t> player = battle.player()) passive_sum_lambda(sum, player.get());
  battle.for_each_ally([&sum](const std::shared_ptr<unit::unit_t>& unit) { passive_sum_lambda(sum, unit.get()); });
  return sum;
}

bool summoned(unit::unit_t& unit) {
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  return npc != nullptr && get_ai(*npc).summoned;
}

// Reports the DP of a fall, in grades. A fall without a killer still gives DP, but a killer from
// outside the party, a skill marked against it, a neutral unit or one marked to give no drop ends
// it. The unit's own class is tested before the wider situation: a further foe or held party unit
// is grade 1 even while a boss lives, another unit is grade 2 when `first_living_boss` finds one,
// and the rest are grade 0.
void award_fall_dp(system_t& battle, unit::unit_t* killer, unit::unit_t& fallen, const info::skillinf_t* skill,
                   const defeat_sinks& sinks) {
  if (skill != nullptr && (skill->bytes[skill_dp_byte] & skill_no_dp_bit) != 0) return;
  if (enemy_byte(fallen) == 0) return;
  if (killer != nullptr && party_byte(*killer) == 0) return;
  if ((info_byte(fallen.info, neutral_drop_byte) & no_drop_bit) != 0 || is_neutral(fallen)) return;
  std::int32_t grade = 0;
  if ((enemy_byte(fallen) & fallen_further_foe_bit) != 0 || held_party(fallen)) {
    grade = 1;
  } else if (battle.first_living_boss(battle.lyki, fallen)) {
    grade = 2;
  }
  const std::int32_t amount = battle.tp_amount_for(dp_award_base + grade);
  if (amount != 0) sinks.report_dp(amount);
}

// Leaves one or the other: the kotodama is tried first, and when it gives a text id other than 0
// the youkon is not drawn at all. Here `boss` means a further foe or a held party unit; the boss
// bit of the foe byte plays no part.
void leave_kotodama_or_youkon(system_t& battle, unit::unit_t& fallen) {
  const bool boss = (enemy_byte(fallen) & fallen_further_foe_bit) != 0 || held_party(fallen);
  const horizontal_t<int> cell = popup_cell(battle, fallen);
  const std::int32_t base_kind = fallen.base_info != nullptr ? fallen.base_info->id() : 0;
  if (const std::int32_t text = battle.kotodama_drop(base_kind, boss); text != 0) {
    data::global_object().pending_kotodama.push_back({text, {cell.x, cell.y}});
    return;
  }
  add_pending_youkon(battle.youkon_amount(battle.youkon_drop(boss, false)), cell);
}

// Stores the cell and facing for a boss that is not exempt, and for any unit passed in on a floor
// of the boss kind, so a later fall there overwrites an earlier one. Both coordinates are stored 2
// lower than the centre: a centre of (10, 7) becomes (8, 5).
void note_boss_cell(system_t& battle, const unit::unit_t& fallen) {
  const bool boss = (enemy_byte(fallen) & fallen_boss_bit) != 0 &&
                    (info_byte(fallen.base_info, fallen_boss_exempt_byte) & fallen_boss_exempt_bit) == 0;
  const info::floorinf_t* const floor = battle.floor_record();
  if (!boss && (floor == nullptr || floor->floor_kind() != boss_floor_kind)) return;
  const horizontal_t<int> cell = centre_cell(fallen);
  data::set_ivalue(boss_cell_x_value, cell.x - 2);
  data::set_ivalue(boss_cell_y_value, cell.y - 2);
  data::set_ivalue(boss_facing_value, fallen.dir);
}

void drop_carried(unit::unit_t& fallen, const discard_sink_t& sink) {
  for (const data::item_t& item : take_carried_items(fallen)) {
    if (item.id != 0) drop_object_near(fallen, item, carried_placement_mode, sink);
  }
}

// The first free cell of the search spiral around the unit's top-left cell (its facing first)
// for a one-cell object of the item's kind; the top-left cell itself when none is free.
horizontal_t<int> drop_cell(system_t& battle, const unit::unit_t& fallen, const info::unitinf_t& kind) {
  const h_rect_t<int> area = fallen.area();
  const placement_query_t query{false, kind.type(), kind.field<std::int32_t>(16), kind.id(), &battle, nullptr};
  const found_cell_t found = find_free_cell({area.left, area.top}, fallen.dir, query, 0, std::nullopt);
  return found.found ? horizontal_t<int>{found.x, found.y} : horizontal_t<int>{area.left, area.top};
}

// The item's figure drops onto the floor once the token goes.
void drop_carried_item_figure(const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item) {
  if (item && unit.system != nullptr && unit.system->lists != nullptr) unit.system->lists->discard_actor(*item);
}

}  // namespace

// Picks among the table's kinds that carry the neutral-drop mark; 0 means none qualified. The
// weight of a type-6 kind is multiplied by entry 163: with that entry at 4, a type-6 kind of
// weight 2 against another of weight 3 gives 8 to 3 out of a total of 11. The total counts just
// the kept candidates, as the pick needs a sum that matches its list.
std::int32_t pick_neutral_drop(const data::weighted_id_list& table, Xorshift::xorshift_t<32>& generator) {
  const double favoured = btconfig_int(kind6_weight_entry, 1);
  std::vector<data::weighted_id_t> candidates;
  double total = 0.0;
  for (const data::weighted_id_t& entry : table.entries) {
    const info::unitinf_t* const kind = info::unitinf_find(entry.value);
    if (kind == nullptr || (kind->bytes[neutral_drop_byte] & neutral_drop_bit) == 0) continue;
    const double weight = kind->type() == favoured_drop_kind ? entry.weight * favoured : entry.weight;
    candidates.push_back({weight, entry.value});
    total += weight;
  }
  if (candidates.empty()) return 0;
  // The shuffle uses the same generator ahead of the pick, so moving or dropping it changes which
  // kind a given stream state yields.
  shuffle_drop_candidates(candidates, generator);
  const std::int32_t* const picked = weighted_pick_ex(generator, candidates, total);
  return picked != nullptr ? *picked : 0;
}

// Puts the item on the floor near the fallen unit and passes it to the sink. The token ties the
// two together: the battle gets a weak reference, the sink becomes the owner, and the reference
// expires once the last owning copy is released. On false the sink was not called, so no one is
// left holding the token.
bool drop_object_near(unit::unit_t& fallen, const data::item_t& item, const std::int32_t placement_mode,
                      const discard_sink_t& sink) {
  if (item.info == nullptr || fallen.system == nullptr) return false;
  system_t& battle = *fallen.system;
  auto token = std::make_shared<std::int32_t>(0);
  const system_t::joined_t joined = battle.add_select_item(item.info, drop_cell(battle, fallen, *item.info),
                                                           placement_mode, item, std::weak_ptr<void const>(token));
  auto floor_item = std::dynamic_pointer_cast<unit::litem_t>(joined.object);
  if (!floor_item) return false;
  sink(fallen, floor_item, joined.chain, std::shared_ptr<void>(std::move(token)));
  return true;
}

// Runs the steps of one fall in a fixed order: visual, darkness, boss cell, rewards, DP, item
// drops, kotodama or youkon, fall conditions. The reason narrows them: a spawned unit's fall goes
// from the boss cell straight to the conditions, and other reasons from 3 up skip experience,
// youriki and money but can still give DP and items. A unit without a system is left alone.
void handle_fallen_unit(unit::unit_t* killer, unit::unit_t& fallen, const info::skillinf_t* skill,
                        const std::int32_t reason, const defeat_sinks& sinks) {
  if (fallen.system == nullptr) return;
  system_t& battle = *fallen.system;
  const bool darkens = fallen.has_passive(fall_darkness_passive);
  if (battle.services != nullptr) battle.services->apply_visual_to_actor(fallen);
  if (darkens) sinks.report_dark();

  // A neutral unit's handling ends in this block: it gives one item at most, no experience or DP,
  // and its passive-125 conditions are not granted.
  if (is_neutral(fallen)) {
    if (reason == fall_reason_spawned || (info_byte(fallen.info, neutral_drop_byte) & no_drop_bit) != 0) return;
    drop_neutral_item(battle, fallen, sinks.report_drop);
    return;
  }

  note_boss_cell(battle, fallen);
  if (reason != fall_reason_spawned) {
    // A fallen boss sets neither the mark nor the kind. The kind recorded is that of `info`, while
    // the experience and the boss exemption read `base_info`.
    if ((enemy_byte(fallen) & fallen_boss_bit) == 0) {
      battle.foe_defeated = true;
      if (fallen.info != nullptr) data::lazy_change(data::game_tables().defeated_kinds).insert(fallen.info->id());
    }
    if (reason < 3) {
      const fall_reward_sinks_t rewards = reward_sinks(sinks);
      double exp = exp_of_fallen(fallen);
      // Applied to a positive worth before the split, so the bonus of the player and the allies
      // reaches all receivers, valets off the floor included.
      if (exp > 0.0) exp *= exp_share_factor(battle);
      award_exp(battle, killer, fallen, rewards, exp);
      // Youriki needs a killer of the party, whereas the experience above is also awarded when
      // there is no killer.
      if (killer != nullptr && party_byte(*killer) != 0) award_youriki(battle, fallen, false, rewards);
      drop_carried_money(fallen, rewards);
    }
    award_fall_dp(battle, killer, fallen, skill, sinks);
    drop_carried(fallen, sinks.report_drop);
    // Summoned units give no kotodama, youkon or special item, while what they carry has already
    // been dropped above.
    if (!summoned(fallen)) {
      if ((enemy_byte(fallen) & foe_classes) != 0 || held_party(fallen)) leave_kotodama_or_youkon(battle, fallen);
      if ((info_byte(fallen.info, special_drop_byte) & no_special_drop_bit) == 0 &&
          (enemy_byte(fallen) & fallen_further_foe_bit) != 0) {
        drop_special_item(battle, fallen, sinks.report_drop);
      }
    }
  }
  report_fall_conditions(fallen, battle, sinks.report_conditions);
}

void handle_fallen_enemy_so(act::action_t& action, unit::unit_t* killer, unit::unit_t& fallen,
                            const info::skillinf_t* skill, const std::int32_t reason, const warping_t* warp) {
  handle_fallen_unit(killer, fallen, skill, reason, make_action_defeat_sinks(action, fallen, warp));
}

// Adds the order that removes the figure after the reports of the fall, because the sinks work on
// the same list first. No skill is passed, so none can withhold the DP.
void push_dead_to_hide_all(order_list& orders, unit::unit_t* killer, unit::unit_t& fallen, const std::int32_t reason,
                           const std::shared_ptr<unit::unit_t>& co_actor, const std::int32_t variant,
                           const bool hide) {
  handle_fallen_unit(killer, fallen, nullptr, reason, make_order_defeat_sinks(orders, fallen, co_actor, hide));
  auto order = std::make_shared<act::dead_to_hide_t>(0);
  // A hidden or spawned fall runs detached and names its unit in the order; otherwise `unit` keeps
  // its default and `figure` alone carries the id.
  if (hide || reason == fall_reason_spawned) {
    order->unit = static_cast<gameid::UNIT_ID>(fallen.id);
    order->serial = false;
    order->detached = true;
  } else {
    order->serial = false;
    order->detached = false;
  }
  order->figure = static_cast<gameid::UNIT_ID>(fallen.id);
  order->kind_id = fallen.info != nullptr ? fallen.info->id() : 0;
  order->cell = fallen.area();
  order->no_hook = party_byte(fallen) != 0;
  // Set from the further-foe bit, not from the reason of the fall; the order's own `reason` below
  // comes from the caller's `variant`.
  order->killed = (enemy_byte(fallen) & fallen_further_foe_bit) != 0;
  order->gone = false;
  order->reason = static_cast<act::dead_reason>(variant);
  orders.push_back(std::move(order));
}

// Settles a captured enemy without the fall handling: neutral units give nothing, experience needs
// a capture value of 2 or more, and youriki, youkon and money need a user of the party. The DP
// depends on neither; it needs an active valet. Carried items are taken out whoever the user is.
void enemy_departure(act::action_t& action, unit::unit_t* user, unit::enemy_unit_t& enemy, const std::int32_t capture) {
  if (is_neutral(enemy) || enemy.system == nullptr) return;
  system_t& battle = *enemy.system;
  battle.foe_defeated = true;
  const defeat_sinks sinks = change_report_sink(action);
  const fall_reward_sinks_t rewards = reward_sinks(sinks);
  if (capture >= 2) {
    const double exp = exp_of_fallen(enemy);
    // Scaled by entry 25 alone; the passive factor of `exp_share_factor` is not applied here. A
    // worth of 80 with the entry at 0.5 passes 40 on to the split.
    if (exp > 0.0) award_exp(battle, user, enemy, rewards, exp * btconfig_double(departure_exp_entry, 1.0));
  }
  if (enemy_byte(enemy) != 0 && !data::lazy_access(data::game_tables().valet_active).empty()) {
    const std::int32_t amount = battle.tp_amount_for(departure_dp_award);
    if (amount > 0) push_show_dp_so(action, battle, amount);
  }
  if (user != nullptr && party_byte(*user) != 0) {
    const bool boss = (enemy_byte(enemy) & fallen_further_foe_bit) != 0 || held_party(enemy);
    add_pending_youkon(battle.youkon_amount(battle.youkon_drop(boss, true)), popup_cell(battle, enemy));
    award_youriki(battle, enemy, true, rewards);
    drop_carried_money(enemy, rewards);
  }
  std::deque<data::item_t> carried = take_carried_items(enemy);
  if (carried.empty()) return;
  // One token serves all the items: the battle gets weak references to it and the suborder below
  // becomes its owner, so the references expire together when that suborder lets go of it. Without
  // that owner the token would already be gone on return.
  auto token = std::make_shared<std::int32_t>(0);
  for (const data::item_t& item : carried) {
    if (item.id == 0 || item.info == nullptr) continue;
    const system_t::joined_t joined = battle.add_select_item(item.info, drop_cell(battle, enemy, *item.info),
                                                             carried_placement_mode, item,
                                                             std::weak_ptr<void const>(token));
    drop_carried_item_figure(enemy, std::dynamic_pointer_cast<unit::litem_t>(joined.object));
  }
  auto held = std::make_unique<act::discard_object_t<7>>();
  held->held = std::move(token);
  action.suborders.push_back(std::move(held));
}

// No reward, report or order comes from a valet's departure; it just clears the active mark of its
// id.
void valet_departure(act::action_t&, unit::unit_t*, unit::valet_unit_t& valet, std::int32_t) {
  data::set_valet_active(valet.valet_id, false);
}

// Works in two passes: first all conditions of the passive are granted, then each changed unit is
// reported once. Reporting inside the first pass would split a unit that gains two conditions into
// two reports and show a held list that lacks the later one.
void report_fall_conditions(unit::unit_t& fallen, system_t& system, const fall_conditions_sink_t& sink) {
  if (!fallen.has_passive(fall_conditions_passive)) return;
  struct grant_t {
    std::vector<std::int32_t> changed;
    std::vector<const info::conditioninf_t*> conditions;
  };
  // Keyed by unit id: a stable order within the call.
  std::map<std::int32_t, std::pair<std::shared_ptr<unit::unit_t>, grant_t>> granted;
  fallen.test_passives(fall_conditions_passive, [&](const info::passiveinf_t& entry) {
    const std::int32_t kind = entry.field<std::int32_t>(16);
    const info::conditioninf_t* const condition = info::conditioninf_find(entry.field<std::int32_t>(20));
    if (condition == nullptr) return false;
    // Walks a copy of the unit map, so a grant that changes the map cannot break the loop.
    const auto units = system.units;
    for (const auto& [id, unit] : units) {
      if (!unit || unit->base_info == nullptr || unit->base_info->id() != kind) continue;
      const condition_add_t added = add_condition(nullptr, *unit, *condition, 0, default_duration, 0);
      if (!added.added) continue;
      // `try_emplace` keeps the first entry: if unit 7 gains two conditions, its `changed` list
      // stays the one from before the first, and both records are appended.
      const auto at = granted.try_emplace(id, unit, grant_t{added.before, {}}).first;
      at->second.second.conditions.push_back(condition);
    }
    return false;
  });
  for (auto& [id, entry] : granted) {
    auto& [unit, grant] = entry;
    std::vector<const info::conditioninf_t*> conditions = grant.conditions;
    // Sorting by address merely brings equal records together for `unique`; the resulting order
    // has no meaning.
    std::sort(conditions.begin(), conditions.end());
    conditions.erase(std::unique(conditions.begin(), conditions.end()), conditions.end());
    // Read after all grants, so the list reflects the unit's final state.
    const std::vector<std::int32_t> held = held_condition_ids(*unit);
    sink(fallen, *unit, std::move(conditions), grant.changed, held);
  }
}

}  // namespace tovrane::battle::logic
