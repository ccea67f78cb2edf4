// The floor object and map effects: jamming, cremation, removal and forgetting the map.
#include <algorithm>
#include <climits>
#include <iterator>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/effect/helpers/steal_cremation_helpers.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/rogue/rogue_map.h"
#include "battle/stratum/floor_radar.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_flags.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/status_store.h"

namespace tovrane::battle::logic {
namespace {

// Reads a parameter by its offset in the whole row. The parameter block starts at
// effect_params_offset, hence the subtraction; the offset must not be smaller, or the unsigned
// difference wraps.
template <class T>
T floor_map_param(const info::skillinf_t* row, const std::size_t offset) {
  return params_of(row)->field<T>(offset - effect_params_offset);
}

bool burns_player_unit(const unit::unit_t& unit) { return (unit.type & unit::type_bits::player) != 0; }

// The initial record's kind (int32 at 0x0C) of a floor object.
std::int32_t object_kind(const unit::lower_t& object) {
  // An object without an initial record counts as kind 0.
  return object.info != nullptr ? object.info->field<std::int32_t>(0x0C) : 0;
}

// ---- jamming ----

// Takes `bits` from every timed mask; a pair left without bits goes.
void clear_timed_bits(std::vector<std::pair<std::int32_t, std::uint32_t>>& timed, const std::uint32_t bits) {
  std::erase_if(timed, [bits](std::pair<std::int32_t, std::uint32_t>& pair) {
    pair.second &= ~bits;
    // With bits 0x08, a mask of 0x28 becomes 0x20 and stays, while a mask of 0x08 becomes 0 and
    // its pair is dropped.
    return pair.second == 0;
  });
}

// ---- cremation ----

constexpr std::int32_t burn_line_text = 91;
constexpr std::int32_t burned_pop_style = 2;

// The holders: the player among the targets (the last one) and the enemies with carried items, in
// target order; with the user's own mode, the user when it is the player.
struct burn_holders_t {
  // Both members borrow their units: the holders live for one before_compute call and own nothing.
  unit::unit_t* player = nullptr;
  std::vector<unit::enemy_unit_t*> enemies;
};

// Chooses who may lose items. Outside struck mode the targets are ignored, and a user that is not
// the player leaves the result empty, so nothing burns.
burn_holders_t burn_holders(const snapshot_list_t& targets, unit::unit_t& user, const bool struck_mode) {
  burn_holders_t holders;
  if (!struck_mode) {
    if (burns_player_unit(user)) holders.player = &user;
    return holders;
  }
  for (const auto& target : targets) {
    if (target && target->unit && burns_player_unit(*target->unit)) holders.player = target->unit.get();
  }
  // A second pass, because the player is known for certain after the whole list has been read: a
  // later player unit replaces an earlier one. The chosen player is then left out of the enemies.
  for (const auto& target : targets) {
    if (!target || !target->unit || target->unit.get() == holders.player) continue;
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(target->unit.get());
    if (enemy != nullptr && !enemy->stored().items.empty()) holders.enemies.push_back(enemy);
  }
  return holders;
}

// Every fuel entry of every group, groups by ascending item id, entries in list order.
item_candidates all_fuel_entries(const fuel_table_t& table) {
  // Flattens the groups into one list for the weighted pick. The order is part of the pick's
  // input, so keep it stable if the same draws are to give the same item.
  item_candidates entries;
  for (const auto& [id, group] : table) entries.insert(entries.end(), group.candidates.begin(), group.candidates.end());
  return entries;
}

// Runs the collecting function over a container for its effect on the table, which it fills by
// reference. A template, since the player's records and an enemy's carried items are passed in as
// they are.
template <class Items>
fuel_table_t collect_fuel(const Items& items) {
  fuel_table_t table;
  const item_filter collect = fuel_collect_lambda(table);
  for (const data::item_t& item : items) collect(item);
  return table;
}

// ---- removal ----

constexpr std::uint8_t remove_hides_units = 0x02;
constexpr std::uint8_t remove_kind4 = 0x08;
constexpr std::uint8_t remove_kind5 = 0x10;
constexpr std::uint8_t remove_items = 0x20;

// Whether the flags let an object of this kind be considered; kinds 3 and 12 never are.
bool removal_considers(const std::int32_t kind, const std::uint8_t flags) {
  // Tested first, so that no flag can bring these kinds in. Kinds 4 and 5 then answer to their own
  // bits before the item test, and kinds that match nothing are considered whatever the flags say.
  // With flags 0x28, kind 4 and items are considered and kind 5 is not.
  if (kind == 3 || kind == 12) return false;
  if (kind == 4) return (flags & remove_kind4) != 0;
  if (kind == 5) return (flags & remove_kind5) != 0;
  if (unit::is_item_kind(kind)) return (flags & remove_items) != 0;
  return true;
}

// True when the area is exactly the one cell of the object's top left corner. For an object at (3,
// 5) that is left 3, top 5, right 4, bottom 6; a wider area that merely contains the cell does not
// match.
bool on_the_cell(const h_rect_t<int>& area, const unit::lower_t& object) {
  const horizontal_t<int> cell = object.top_left();
  return area.left == cell.x && area.top == cell.y && area.right == cell.x + 1 && area.bottom == cell.y + 1;
}

// ---- forgetting the map ----

constexpr std::uint32_t kept_detection_bits = 0xC0;
constexpr std::uint32_t marker_byte_low_bits = 0x0F00;  // bits 0-3 of the floor state's marker byte
constexpr std::uint8_t floor_keeps_map = 0x01;          // floor-settings bit that stops the forgetting
constexpr std::uint8_t trap_forgotten_with_map = 0x01;  // byte 0x47 of the trap record
constexpr std::int32_t forget_refused_mark = 14;
constexpr std::int32_t forget_done_mark = 13;
constexpr std::int32_t forgot_text = 117;
constexpr std::int32_t markers_gone_text = 118;

// Right and bottom are outside: an area from 3 to 4 holds the column 3 and not 4.
bool in_area(const h_rect_t<int>& area, const horizontal_t<int> cell) {
  return cell.x >= area.left && cell.x < area.right && cell.y >= area.top && cell.y < area.bottom;
}

// The trap that set the forgetting off: the trap of the context's object id, else a trap of the
// context's record under the user.
bool is_triggering_trap(const unit::ltrap_t& trap, const action_context_t& context, const unit::unit_t& user) {
  // Without a source record no trap set this off and none is spared. With an id, the id alone
  // decides; otherwise the record must match and the trap must lie under the user, since several
  // traps can share one record.
  if (context.source_info == nullptr) return false;
  if (context.source_id != 0) return trap.id == context.source_id;
  return trap.info == context.source_info && in_area(user.has_area_t::area, trap.top_left());
}

// Hides again the traps that are forgotten with the map; answers their ids in list order.
std::vector<gameid::UNIT_ID> hide_forgotten_traps(system_t& system, const action_context_t& context,
                                                  const unit::unit_t& user) {
  std::vector<gameid::UNIT_ID> hidden;
  for (const unit::cell_entry& entry : system.cells.entries()) {
    auto* const trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    if (trap == nullptr || trap->info == nullptr || (trap->info->bytes[0x47] & trap_forgotten_with_map) == 0) continue;
    // The trap that has just gone off stays as it is: it is neither hidden again nor listed for
    // the ignite orders.
    if (is_triggering_trap(*trap, context, user)) continue;
    trap->ext = true;
    hidden.push_back(static_cast<gameid::UNIT_ID>(trap->id));
  }
  return hidden;
}

}  // namespace

// ---- jamming_t ----

bool jamming_t::before_compute(const snapshot_list_t&) {
  // Without a floor there is nothing to clear, yet the effect still counts as carried out.
  if (system == nullptr || !system->flags) return true;
  battle_flags_t& floor = *system->flags;
  const auto bits = floor_map_param<std::uint32_t>(record, 0x20);
  *floor.detection_mask &= ~bits;
  // The lasting mask and the timed masks must both lose the bits before the update, or a timed
  // detection would still hold them. The marker order below then carries the combined mask as it
  // stands after the change.
  clear_timed_bits(floor.extras, bits);
  floor.update();
  add_update_marker(*act, static_cast<std::int32_t>(floor.combined()),
                    data::floor_state(data::battle_state()).floor_info);
  return true;
}

// ---- cremation_t ----

std::int32_t cremation_t::burn_count(Xorshift::xorshift_t<32>& draws) const {
  // The first roll decides whether anything burns at all. A row with a non-zero 0x20 then stops at
  // one burn.
  if (!Xorshift::xorshift32_chance(draws, floor_map_param<float>(record, 0x34))) return 0;
  if (floor_map_param<std::int32_t>(record, 0x20) != 0) return 1;
  const double two = floor_map_param<float>(record, 0x38);
  const double three = floor_map_param<float>(record, 0x3C);
  // The rows give separate chances for two and three burns, rolled here in two steps. With 0.3 and
  // 0.1 the share is 0.4, and three is then chosen with 0.1 / 0.4 = 0.25. Once something burns,
  // that makes 0.6 for one, 0.3 for two and 0.1 for three.
  const double share = two + three;
  // Written as a negation so that NaN also ends at one burn, and so that the division below never
  // meets a share of zero.
  if (!(share > 0.0) || !Xorshift::xorshift32_chance(draws, share)) return 1;
  return Xorshift::xorshift32_chance(draws, three / share) ? 3 : 2;
}

void cremation_t::flush_burned(const unit::unit_t& holder) {
  const bool struck_mode = floor_map_param<std::int32_t>(record, 0x20) == 0;
  // All text lines are queued before the first pop-up. The mode picks a matching pair: log 6 with
  // burn_item_t<6>, log 3 with burn_item_t<3>.
  for (const auto& burned_item : burned) {
    const std::int32_t id = burned_item.first, count = burned_item.second;
    wstring_t line = compose_bt_line(burn_line_text, [&](bt_message_t& message) {
      unit::append_unit_name(message, holder);
      message.replace_name_by_game_id(id);
      message.replace_num_tag(count);
    });
    if (struck_mode) {
      make_show_log6_a(*act, std::move(line));
    } else {
      make_show_log3_b(*act, std::move(line));
    }
  }
  const horizontal_t<int> origin{holder.has_area_t::area.left, holder.has_area_t::area.top};
  for (const auto& burned_item : burned) {
    const std::int32_t id = burned_item.first;
    // The number N is deduced from the pointer passed in, so one body fills both pop-up types.
    auto pop = [&]<std::uint32_t N>(std::unique_ptr<act::burn_item_t<N>> made) {
      made->burnt = burned_pop_style;
      made->figure = static_cast<gameid::UNIT_ID>(holder.id);
      made->cell = origin;
      made->item = id;
      act->suborders.push_back(std::move(made));
    };
    if (struck_mode) {
      pop(std::make_unique<act::burn_item_t<6>>());
    } else {
      pop(std::make_unique<act::burn_item_t<3>>());
    }
  }
  // The map is a member shared by all holders of the action; without clearing, the next holder
  // would report these pieces as its own.
  burned.clear();
}

// Handles the player first and then the enemies in target order, all on one run of draws. Changing
// the order of the holders or adding a roll shifts the results of those that follow.
bool cremation_t::before_compute(const snapshot_list_t& targets) {
  const bool struck_mode = floor_map_param<std::int32_t>(record, 0x20) == 0;
  const burn_holders_t holders = burn_holders(targets, *user->unit, struck_mode);
  Xorshift::xorshift_t<32> draws = cremation_draws();
  if (holders.player != nullptr) {
    const std::int32_t rounds = burn_count(draws);
    if (rounds > 0) {
      data::item_container_t& table = data::item_table_for_change(data::item_box::belongings);
      // A thrown item's own stack cannot burn its last piece.
      const bool throwing = burns_player_unit(*user->unit) && context->item_id != 0 &&
                            context->item_index != action_context_t::no_item_index;
      for (std::int32_t round = 0; round < rounds; ++round) {
        // Collected anew each round, because the previous burn changed the records the candidates
        // were taken from. The exception for the thrown item is applied again each time for the
        // same reason.
        fuel_table_t groups = collect_fuel(table.records);
        if (throwing) {
          const auto thrown = groups.find(context->item_id);
          if (thrown != groups.end() && thrown->second.count < 2) groups.erase(thrown);
        }
        // Burns left over when the fuel runs out are dropped.
        if (groups.empty()) break;
        const data::item_t* picked = weighted_item_pick(draws, all_fuel_entries(groups));
        if (picked == nullptr) break;
        // Counted before the table is changed: the picked item belongs to the records, and erasing
        // its entry would leave the pointer unusable.
        ++burned[picked->id];
        const auto at = table.records.begin() + static_cast<std::ptrdiff_t>(table.index_of(*picked));
        // A stack shrinks by one and a last piece takes its entry with it. With three rounds and a
        // single fuel entry of 2, nothing being thrown, the stack goes to 1, then the entry is
        // erased, and the third round stops at the empty groups.
        if (at->stack() > 1) {
          at->set_stack(at->stack() - 1);
        } else {
          table.records.erase(at);
        }
      }
      flush_burned(*holders.player);
    }
  }
  for (unit::enemy_unit_t* const enemy : holders.enemies) {
    const std::int32_t rounds = burn_count(draws);
    for (std::int32_t round = 0; round < rounds; ++round) {
      const fuel_table_t groups = collect_fuel(enemy->stored().items);
      if (groups.empty()) break;
      const data::item_t* picked = weighted_item_pick(draws, all_fuel_entries(groups));
      if (picked == nullptr) break;
      // Copied now, since the erase below destroys the item that the pointer refers to.
      const std::int32_t id = picked->id;
      std::deque<data::item_t>& items = enemy->stored_for_change().items;
      // The picked item is found again by its address, not by its id, so the exact entry drawn is
      // the one that goes. If the changeable list does not hold it, the burning of this enemy
      // ends.
      const auto at = std::find_if(items.begin(), items.end(), [picked](const data::item_t& item) { return &item == picked; });
      if (at == items.end()) break;
      // Unlike the player's stacks, an enemy's entry goes whole and counts as one piece.
      items.erase(at);
      ++burned[id];
    }
    // With nothing burned the map is empty and this queues nothing.
    flush_burned(*enemy);
  }
  return true;
}

// ---- remove_t ----

bool remove_t::before_compute(const snapshot_list_t&) {
  if (system == nullptr) return true;
  const auto flags = floor_map_param<std::uint8_t>(record, 0x20);
  const bool on_guard = kind5_memo.at(*system, *user);
  const h_rect_t<int> user_area = user->unit->has_area_t::area;
  std::vector<gameid::UNIT_ID> removed;
  system->cells.refresh();  // the walk asks the index again: keep it from sorting under the walk
  for (const unit::cell_entry& entry : system->cells.entries()) {
    const unit::lower_t& object = *entry.object;
    if (!removal_considers(object_kind(object), flags)) continue;
    const horizontal_t<int> cell = object.top_left();
    // Two modes. On guard, an object goes only if the user stands on exactly its cell. Otherwise
    // it goes from anywhere on the floor, unless its own cell holds a trap that the kind-5 filter
    // accepts.
    const bool goes = on_guard ? on_the_cell(user_area, object)
                               : !system->cells.find_at(stratum::grid_index_xy(cell.x, cell.y), trap_kind5_filter);
    // Ids are gathered first and erased after the walk, because erasing would change the entries
    // being walked.
    if (goes) removed.push_back(static_cast<gameid::UNIT_ID>(object.id));
  }
  if (!removed.empty()) {
    for (const gameid::UNIT_ID id : removed) system->cells.erase_id(static_cast<std::int32_t>(id));
    system->cells.bump();
    // Takes the list over by move, so it has to come after the loop that erases by the same ids.
    push_erase_actors_moved(*act, std::move(removed));
  }
  // The line is shown whether or not anything was removed; 0 in the row means no line.
  if (const auto text = floor_map_param<std::int32_t>(record, 0x24); text != 0) {
    make_show_log5(*act, compose_bt_line(text));
  }
  return true;
}

bool remove_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  const auto flags = floor_map_param<std::uint8_t>(record, 0x20);
  const unit::unit_t& unit = *target.unit;
  // False leaves the target alone: a result below 2, no hide flag, less than 1 HP, a unit with a
  // party, or an enemy with bit 0x02. A unit at 0.5 HP is already refused.
  if (subject.result < 2 || (flags & remove_hides_units) == 0 || unit.hp_raw() < 1.0 || party_byte(unit) != 0 ||
      (enemy_byte(unit) & 0x02) != 0) {
    return false;
  }
  subject.spare_word = INT32_MIN;  // the cell field: no cell
  auto hide = std::make_unique<act::hide_actor_t>();
  hide->unit = static_cast<gameid::UNIT_ID>(unit.id);
  hide->second_flag = true;
  hide->animate = true;
  act->suborders.push_back(std::move(hide));
  return true;
}

// ---- forget_map_t ----

bool forget_map_t::before_compute(const snapshot_list_t&) {
  // A source record means that a floor object set this off; only then must the effect take hold,
  // and only then does a player user get a mark, 14 on refusal and 13 on success.
  const bool trap_trigger = context->source_info != nullptr;
  const bool player_user = burns_player_unit(*user->unit);
  if (system == nullptr || !system->flags || (trap_trigger && !context->takes_hold) ||
      (system->floor_params.flag & floor_keeps_map) != 0) {
    if (trap_trigger && player_user) act->user.voices.push_back(forget_refused_mark);
    return false;
  }
  battle_flags_t& floor = *system->flags;
  data::floor_state_for_change(data::battle_state()).floor_info &= ~marker_byte_low_bits;
  // Read before the masks are cut, to be compared with the state after the update. A lasting mask
  // of 0xE1, for example, is cut to 0xC0.
  const bool markers_before = (floor.combined() & 0x01u) != 0;
  *floor.detection_mask &= kept_detection_bits;
  floor.extras.clear();
  floor.update();
  const bool markers_after = (floor.combined() & 0x01u) != 0;
  // The sight value is kept in two places, the floor and the player's status, and both must be
  // zeroed together.
  if (system->floor_sight != 0) {
    system->floor_sight = 0;
    data::player_status_for_change(data::status_store()).sight_cache = 0;
  }
  if (stratum::floor_t* const map = system->floor.floor.get(); map != nullptr && map->mapRef != nullptr) {
    // Forgetting comes first: if the marker bit is still set after the update, the map is revealed
    // again, and forgetting afterwards would undo that.
    stratum::forget_map(*map);
    map->mapRef->RedrawOpenMap();
    if (markers_after) stratum::reveal_all(*map);
  }
  // Starts with the ids of all objects in the cells, including traps about to be hidden; neutral
  // units are added below. Being a set, it holds an id met twice once.
  std::set<gameid::UNIT_ID> kept;
  for (const unit::cell_entry& entry : system->cells.entries()) kept.insert(static_cast<gameid::UNIT_ID>(entry.object->id));
  const std::vector<gameid::UNIT_ID> hidden = hide_forgotten_traps(*system, *context, *user->unit);
  for (const auto& [id, unit] : system->units) {
    if (unit && is_neutral_unit(*unit)) kept.insert(static_cast<gameid::UNIT_ID>(id));
  }
  const auto marker_mask = static_cast<std::int32_t>(floor.combined());
  // With no ids to pass on, a plain detection update carries the mask; otherwise the reset order
  // carries the mask and the ids.
  if (kept.empty()) {
    auto detect = std::make_unique<act::update_detect_so>();
    detect->mode = marker_mask;
    act->suborders.push_back(std::move(detect));
  } else {
    auto reset = std::make_unique<act::reset_marker_t>();
    reset->set_mode = true;
    reset->mode = marker_mask;
    reset->units = std::move(kept);
    act->suborders.push_back(std::move(reset));
  }
  // Queued after the marker order, one for each trap that was hidden again.
  for (const gameid::UNIT_ID id : hidden) {
    auto ignite = std::make_unique<act::ignite_actor_t>();
    ignite->unit = id;
    act->suborders.push_back(std::move(ignite));
  }
  make_show_log4(*act, compose_bt_line(forgot_text));
  // Told only when the marker bit really went from set to clear; if it was never set or is still
  // set, the line is left out.
  if (markers_before && !markers_after) make_show_log4(*act, compose_bt_line(markers_gone_text));
  queue_moved_unit(*user->unit);
  if (trap_trigger && player_user) act->user.voices.push_back(forget_done_mark);
  return true;
}

}  // namespace tovrane::battle::logic
