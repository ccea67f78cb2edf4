// The player losing items: `drop_items_t` drops belongings onto the floor (some breakable ones
// may break), `unequip_t` takes worn equipment off and `drop_equip_t` knocks it onto the floor.
// Dropped items become floor items handed over with a hold token, listed in the act action's
// fall record for the presentation.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/views.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/rolls/config_rolls.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit_records.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_container.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift128_draws.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t text_items_dropped = 0x6D, text_one_broke = 0xFA, text_some_broke = 0xFB;
constexpr std::int32_t text_taken_off = 0xE9;
constexpr std::int32_t drop_guard_passive = 0x0C;
constexpr std::int32_t reaction_dropped = 13;
constexpr std::int32_t placed_item_mode = 6;
constexpr std::int32_t breakable_class = 0x21000061;
constexpr std::int32_t break_none = 0, break_gone = 1, break_partly = 2;

bool drops_from_player(const unit::unit_t& unit) { return (party_byte(unit) & 0x01) != 0; }

data::item_container_t& drop_belongings() { return data::item_table_for_change(data::item_box::belongings); }

// One item put on the floor while an effect runs.
struct dropped_t {
  horizontal_t<int> cell;
  std::shared_ptr<std::int32_t> token;
  std::shared_ptr<unit::litem_t> object;
  std::int32_t broken = 0;  // the break value: below 1 units broke off a stack, 1 or more gone
};

bool is_breakable_drop(const unit::litem_t& object) {
  const info::unitinf_t* const master = object.item.info;
  return master != nullptr && master->type() >= 6 && master->type() <= 10 && master->category() == breakable_class;
}

// A placement query for a floor object of the item's master.
placement_query_t floor_item_query(system_t* system, const info::unitinf_t& master) {
  placement_query_t query;
  query.mode = master.type();
  query.master_id = master.id();
  query.battle = system;
  return query;
}

wstring_t drop_item_line(const std::int32_t id, const data::item_t& item) {
  return compose_bt_line(id, [&item](bt_message_t& message) { data::format_item_name_count(message, item); });
}

// The fall record's line of a broken item: its name by id and, for more than one unit, the number.
wstring_t broke_line(const data::item_t& item, const std::int32_t units) {
  return compose_bt_line(units == 1 ? text_one_broke : text_some_broke, [&item, units](bt_message_t& message) {
    message.replace_name_by_game_id(item.id);
    if (units != 1) message.replace_num_tag(units);
  });
}

// The fall record of the act action, made around the centre of `area` when there is none.
act::fall_record_t& fall_record_of(act::action_t& action, const h_rect_t<int>& area) {
  if (!action.fall_record) {
    action.fall_record = std::make_unique<act::fall_record_t>();
    action.fall_record->centre = unit::target_centre(area);
  }
  return *action.fall_record;
}

void add_fall_entry(act::fall_record_t& record, const dropped_t& dropped, const std::int32_t value, std::int32_t kind,
                    wstring_t&& line) {
  act::discard_record_t entry(static_cast<gameid::UNIT_ID>(dropped.object->id), dropped.cell, value, value,
                              std::weak_ptr<void>(dropped.object), std::shared_ptr<void>(dropped.token));
  entry.kind = kind;
  entry.log_text = std::move(line);
  record.entries.push_back(std::move(entry));
}

// Units of breakable dropped items break: k of them, drawn on a copy of the breakage stream.
void break_dropped(system_t* system, std::vector<dropped_t>& dropped) {
  std::vector<dropped_t*> units;
  for (dropped_t& entry : dropped) {
    if (!is_breakable_drop(*entry.object)) continue;
    const std::int32_t count = entry.object->item.is_equipment() ? 1 : std::max(entry.object->item.stack(), 0);
    units.insert(units.end(), static_cast<std::size_t>(count), &entry);
  }
  const std::uint32_t k = roll_config_chance(static_cast<std::uint32_t>(units.size()));
  if (k == 0) return;
  Xorshift::xorshift_t<32> draws = data::breakage_stream();
  data::breakage_stream().next();
  Xorshift::uniform_shuffle(units, draws);
  for (std::uint32_t i = 0; i < k && i < units.size(); ++i) {
    dropped_t& entry = *units[i];
    data::item_t& item = entry.object->item;
    if (entry.broken >= 1) continue;
    if (!item.is_equipment() && item.stack() > 1) {
      item.set_stack(item.stack() - 1);
      --entry.broken;
    } else {
      if (system != nullptr) system->remove_floor_object(entry.object->id);
      entry.broken = std::abs(entry.broken) + 1;
    }
  }
}

// The drop count: a uniform count in [a, b] from the global generator when a < b, else a; below
// 1 no limit.
std::int32_t drop_limit(const std::int32_t least, const std::int32_t most) {
  const std::int32_t limit = least < most ? tovrane::random_range(least, most) : least;
  return limit < 1 ? INT32_MAX : limit;
}

// ---- knocking equipment off ----

struct drop_candidate_t {
  horizontal_t<int> cell;
  std::int32_t priority = 0;
};

constexpr std::int32_t text_knocked_off = 0xE2;
constexpr std::uint32_t knocked_value = 40;

// Priority of a cell by its distance d from the player: d 1-3 first, the player's own cell
// (4), then farther cells (5).
std::int32_t spread_priority(const horizontal_t<int> cell, const horizontal_t<int> player) {
  const std::int32_t d = std::max(std::abs(cell.x - player.x), std::abs(cell.y - player.y));
  if (d == 0) return 4;
  return d <= 3 ? d : 5;
}

// The floor's inner cells by priority, ties in the order of a shuffle drawn on a private copy
// of the acting unit's controller generator. A user without a controller (the player) shuffles
// on a copy of the item-order stream, which then moves on one step.
std::vector<drop_candidate_t> spread_candidates(unit::unit_t& user, const horizontal_t<int> player) {
  std::vector<drop_candidate_t> cells;
  for (std::int32_t y = 1; y < stratum::grid_height; ++y) {
    for (std::int32_t x = 1; x < stratum::grid_width; ++x) cells.push_back({{x, y}, spread_priority({x, y}, player)});
  }
  if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
    Xorshift::xorshift_t<64> draws = get_ai(*npc).randoms[0];
    Xorshift::uniform_shuffle(cells, draws);
  } else {
    Xorshift::xorshift_t<32> draws = data::item_order_stream();
    data::item_order_stream().next();
    Xorshift::uniform_shuffle(cells, draws);
  }
  std::stable_sort(cells.begin(), cells.end(),
                   [](const drop_candidate_t& a, const drop_candidate_t& b) { return a.priority < b.priority; });
  return cells;
}

// Whether the worn record is one the knock-off may take: the player's, of a masked slot, not cursed.
bool knockable(const data::item_t& item, const std::int32_t wearer, const std::int32_t mask) {
  if (!item.is_worn() || item.owner() != wearer || item.info == nullptr) return false;
  const std::int32_t type = item.info->type();
  return type >= 7 && type <= 9 && (mask & (1 << (type - 7))) != 0 && (item.flags & data::item_locked) == 0;
}

}  // namespace

// ---- drop_items_t ----

bool drop_items_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  if (subject.result < 2 || unit.hp_raw() < 1.0 || is_neutral_unit(unit) || !drops_from_player(unit)) return false;
  const std::int32_t reaction_rule = record->field<std::int32_t>(0x28);
  if (unit.has_passive(drop_guard_passive)) {
    if (reaction_rule == 0) subject.result = 1;
    return false;
  }
  data::item_container_t& table = drop_belongings();
  std::vector<std::size_t> order(table.records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  Xorshift::uniform_shuffle(order, data::item_order_stream());
  const std::int32_t limit = drop_limit(record->field<std::int32_t>(0x20), record->field<std::int32_t>(0x24));
  std::vector<dropped_t> dropped;
  for (std::size_t walk = 0; walk < order.size() && static_cast<std::int32_t>(dropped.size()) < limit; ++walk) {
    const std::size_t position = order[walk];
    const data::item_t item = table.records[position];
    if (item.is_worn() || item.info == nullptr) continue;
    const found_cell_t cell = find_free_cell({unit.area().left, unit.area().top}, unit.dir, floor_item_query(system, *item.info), 0, {});
    if (cell.found && system != nullptr && system->lists != nullptr) {
      auto token = std::make_shared<std::int32_t>(0);
      if (auto object = system->lists->add_select_item(item, {cell.x, cell.y}, placed_item_mode)) {
        dropped.push_back({{cell.x, cell.y}, std::move(token), std::move(object), 0});
      }
    }
    // An item that found no cell or no floor object is lost with it.
    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(position));
    for (std::size_t later = walk + 1; later < order.size(); ++later) {
      if (order[later] > position) --order[later];
    }
  }
  const bool speaks = unit.info != nullptr && (unit.info->flags3() & 0x20) != 0;
  if ((reaction_rule == 0 || context->source_info != nullptr) && speaks && (act->use_flag & 0x01) != 0) {
    subject.voices.push_back(reaction_dropped);
  }
  if (dropped.empty()) return true;
  break_dropped(system, dropped);
  act::fall_record_t& fall = fall_record_of(*act, unit.area());
  for (const dropped_t& entry : dropped) {
    if (entry.broken == 0) {
      add_fall_entry(fall, entry, 0, break_none, {});
      continue;
    }
    add_fall_entry(fall, entry, 0, entry.broken < 1 ? break_partly : break_gone,
                   broke_line(entry.object->item, std::abs(entry.broken)));
  }
  unit.drop_caches();
  add_show_log(*act, compose_bt_line(text_items_dropped));
  return true;
}

// ---- unequip_t ----

bool unequip_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  if (subject.result < 2 || !is_hit(target) || !drops_from_player(unit)) return false;
  const std::int32_t mask = record->field<std::int32_t>(0x20);
  const std::int32_t wearer = unit.info != nullptr ? unit.info->id() : 0;
  data::item_container_t& table = drop_belongings();
  std::vector<wstring_t> lines;
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    if ((mask & (1 << slot)) == 0) continue;
    const std::size_t position = data::item_find_equipped_by_slot(table, wearer, slot);
    if (position >= table.records.size()) continue;
    data::item_t& item = table.records[position];
    if (data::item_can_unequip(table, item) != data::item_ok) continue;
    lines.push_back(drop_item_line(text_taken_off, item));
    data::item_unequip(item);
  }
  if (lines.empty()) return false;
  unit.drop_caches();
  for (wstring_t& line : lines) add_show_log(*act, std::move(line));
  return true;
}

// ---- drop_equip_t ----

bool drop_equip_t::before_compute(const snapshot_list_t& targets) {
  const auto first = std::find_if(targets.begin(), targets.end(),
                                  [](const auto& entry) { return entry && drops_from_player(*entry->unit); });
  if (first == targets.end() || !is_hit(**first)) return true;
  status_snapshot_t& target = **first;
  unit::unit_t& player = *target.unit;
  const horizontal_t<int> player_cell{player.area().left, player.area().top};
  const std::int32_t wearer = player.info != nullptr ? player.info->id() : 0;
  const std::int32_t mask = record->field<std::int32_t>(0x20);
  const bool ring = record->field<std::int32_t>(0x24) == 0 && record->field<std::int32_t>(0x28) == 0;
  data::item_container_t& table = drop_belongings();
  std::vector<drop_candidate_t> candidates;
  std::vector<dropped_t> dropped;
  std::vector<wstring_t> lines;
  for (std::size_t index = table.records.size(); index-- > 0;) {
    if (!knockable(table.records[index], wearer, mask)) continue;
    if (candidates.empty()) {
      candidates = ring ? std::vector<drop_candidate_t>{{player_cell, 1}} : spread_candidates(*user->unit, player_cell);
    }
    const placement_query_t query = floor_item_query(system, *table.records[index].info);
    std::optional<horizontal_t<int>> cell;
    std::size_t used = 0;
    for (; used < candidates.size() && !cell; ++used) {
      if (ring) {
        const found_cell_t found = find_free_cell_ring(candidates[used].cell, user->unit->dir, query);
        if (found.found) cell = horizontal_t<int>{found.x, found.y};
      } else if (is_cell_placeable(query, candidates[used].cell)) {
        cell = candidates[used].cell;
      }
    }
    if (!cell) continue;  // no room: it stays worn
    data::item_unequip(table.records[index]);
    const data::item_t item = table.records[index];
    if (system == nullptr || system->lists == nullptr) continue;
    auto token = std::make_shared<std::int32_t>(0);
    auto object = system->lists->add_select_item(item, *cell, placed_item_mode);
    if (!object) continue;  // stays in the table, taken off
    dropped.push_back({*cell, std::move(token), std::move(object), 0});
    lines.push_back(drop_item_line(text_knocked_off, item));
    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(index));
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(used - 1));
  }
  if (dropped.empty()) return true;
  act::fall_record_t& fall = fall_record_of(*act, player.area());
  for (const dropped_t& entry : dropped) add_fall_entry(fall, entry, 1, break_none, {});
  player.drop_caches();
  for (wstring_t& line : lines) add_show_log(*act, std::move(line));
  if (data::get_signed(knocked_value) != 1) data::set_ivalue(knocked_value, 1);
  return true;
}

}  // namespace tovrane::battle::logic
