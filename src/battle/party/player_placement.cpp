// The player and the party put on the floor: the player's placement (also a change of character
// in battle), the allies beside it, and the party's last steps. Members of `system_t`
// (battle/system/system.h).
#include <algorithm>
#include <cfloat>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/batch.h"
#include "battle/hud/callbacks.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/report/status_reports.h"
#include "battle/party/condition_markers.h"
#include "battle/party/entry_voice.h"
#include "battle/party/script_player.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_factories.h"
#include "battle/unit/unit_records.h"
#include "data/passive/passive_queries.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t no_coordinate = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t default_player_direction = 4;
constexpr std::int32_t set_player_mode = 5;
constexpr std::uint32_t ally_type = 0x02u;
constexpr std::int32_t silenced_condition = 0x24000005;
constexpr std::int32_t active_character_variable = 0;
constexpr double least_entry_hp = 1.0;
constexpr std::uint32_t grid_border = 2;  // the script's grid coordinates start inside it
constexpr std::uint8_t entry_voice_flag = 0x20;  // the unit record's byte 70
// A change of character: the figures swing for a sixth of a second once the gate opens; the
// previous ones are erased 0.05 s after that.
constexpr double swap_seconds = 1.0 / 6.0;
constexpr double swap_offset = 0.05;

// The hug the previous player took part in passes to the new one: the ids and references that
// named the previous player name the new unit. Answers the holder and held ids, or none.
std::optional<std::pair<std::int32_t, std::int32_t>> take_over_hug_record(unit::unit_t& previous,
                                                                        const std::shared_ptr<unit::unit_t>& made) {
  std::shared_ptr<unit::hug_t> hug = previous.hold ? previous.hold : previous.lock_held_by();
  if (!hug) return std::nullopt;
  if (hug->holder_id == previous.id) {
    hug->holder_id = made->id;
    hug->holder = made;
    made->hold = hug;
    previous.hold.reset();
  }
  if (hug->held_id == previous.id) {
    hug->held_id = made->id;
    hug->held = made;
    made->held_by = hug;
    previous.held_by.reset();
  }
  return std::pair{hug->holder_id, hug->held_id};
}

// The hug taken over, shown again: the previous figure lets go and the holder clings to the
// held figure at once.
system_t::node_ptr take_over_hug(const Interface::interface_t& facade, system_t::node_ptr chain, unit::unit_t& previous,
                                 const std::shared_ptr<unit::unit_t>& made) {
  const auto pair = take_over_hug_record(previous, made);
  if (!pair) return chain;
  chain = chain->push(facade.end_hug(static_cast<gameid::UNIT_ID>(previous.id)));
  return chain->push(Interface::make_hug_target_callback(*facade.impl, static_cast<gameid::UNIT_ID>(pair->first),
                                                         static_cast<gameid::UNIT_ID>(pair->second)));
}

// The markers a new player's conditions show, reported as a change of its conditions.
system_t::node_ptr push_condition_markers(system_t& system, const Interface::interface_t& facade,
                                          const system_t::node_ptr& chain, unit::unit_t& unit) {
  const data::condition_passive_map* held = unit.conditions();
  if (held == nullptr) return chain;
  const std::optional<party::marker_lists_t> lists = party::condition_marker_lists(data::condition_ids(*held));
  if (!lists) return chain;
  logic::status_order_list orders;
  logic::report_unit_change(orders, unit, lists->before, lists->after, {}, nullptr, 0, 0);
  if (orders.empty()) return chain;
  return chain->push(Interface::make_call_callback(
      *facade.impl, [&system, orders = std::move(orders)] {
        if (system.interface) act::play_orders(*system.interface, orders);
      }));
}

// The middle of the cells a unit covers.
stratum::grid_fpoint area_centre(const h_rect_t<int>& area) {
  return {static_cast<float>(area.left + area.right) / 2.0f, static_cast<float>(area.top + area.bottom) / 2.0f};
}

// The player's position with its missing coordinates taken from a room's centre: the room the
// placement generator's next value names (the generator does not advance), or the grid's centre
// on a floor without rooms.
horizontal_t<int> resolve_player_position(system_t& system, horizontal_t<int> position) {
  if (position.x != no_coordinate && position.y != no_coordinate) return position;
  const stratum::floor_t* floor = system.floor.floor.get();
  h_rect_t<int> area{0, 0, stratum::grid_width, stratum::grid_height};
  if (floor != nullptr && floor->roomCount > 0) {
    Xorshift::xorshift_t<64> peek = system.rng_locate;
    const auto room = static_cast<std::int32_t>(peek.next() % static_cast<std::uint32_t>(floor->roomCount));
    area = stratum::room_rect(system.floor, room);
  }
  if (position.x == no_coordinate) position.x = area.left + (area.right - area.left) / 2;
  if (position.y == no_coordinate) position.y = area.top + (area.bottom - area.top) / 2;
  return position;
}

// The valet ids to place, in placing order: those of the valet table (ascending) that are active,
// then the other active ids (ascending).
std::vector<std::int32_t> active_valets_in_order() {
  const data::int_set& active = data::valet_active_map(data::game_tables().valet_active);
  std::vector<std::int32_t> order;
  std::set<std::int32_t> taken;
  for (const auto& [id, record] : data::valet_table()) {
    if (active.contains(id) && taken.insert(id).second) order.push_back(id);
  }
  for (const std::int32_t id : active) {
    if (taken.insert(id).second) order.push_back(id);
  }
  return order;
}

// The order number the player status keeps for the valet; 0 when it keeps none.
std::uint32_t recorded_order_of(const std::int32_t valet_id) {
  data::status_holder& store = data::status_store();
  const data::player_status_t& status = data::player_status(store);
  const auto at = status.valets.find(valet_id);
  if (at == status.valets.end()) return 0;
  return static_cast<std::uint32_t>(data::valet_status(const_cast<data::valet_status_holder&>(at->second)).extra);
}

}  // namespace

system_t::player_result_t system_t::set_player(const std::int32_t player_id, horizontal_t<int> position,
                                               std::int32_t direction, const bool flag) {
  position = resolve_player_position(*this, position);
  if (direction == -1) direction = default_player_direction;
  placed_player_t placed = place_player(player_id, position, direction, set_player_mode);
  if (!placed.unit) return {};
  general_a = static_cast<std::uint32_t>(stratum::grid_index({placed.unit->area().left, placed.unit->area().top}));
  player_result_t result;
  result.player = placed.unit;
  result.chain = placed.chain;
  for (const std::int32_t valet_id : active_valets_in_order()) {
    ally_request_t request;
    request.valet_id = valet_id;
    request.order = recorded_order_of(valet_id);
    request.reference = horizontal_t<int>{placed.unit->area().left, placed.unit->area().top};
    request.skip_refresh = flag;
    if (std::shared_ptr<unit::unit_t> ally = add_ally(request)) result.allies.emplace(std::move(ally), nullptr);
  }
  if (hud_pending) {
    hud_pending = false;
    setup_hud(*placed.unit);
  }
  result.success = true;
  return result;
}

system_t::placed_player_t system_t::place_player(const std::int32_t player_id, const horizontal_t<int> position,
                                                 const std::int32_t direction, const std::int32_t mode) {
  const info::unitinf_t* record = info::unitinf_find(player_id);
  if (record == nullptr) return {};
  const std::shared_ptr<unit::unit_t> previous = player();
  const double previous_hp = previous ? previous->hp_now() : DBL_MAX;
  unit::creation_record_t creation = unit::new_creation_record(this, &shared_counter, record, position, direction,
                                                               floor_seed, unit::type_bits::player);
  if (previous) {
    creation.log = previous->log;
    creation.ai = previous->ai;
    creation.pc = previous->pc;
  }
  const std::shared_ptr<unit::player_unit_t> made = make_player_unit(creation);
  if (!made) return {};
  unit::set_player_hp(this, std::max(least_entry_hp, std::min(made->hp_now(), previous_hp)));
  cache_player(made);
  units[made->id] = made;
  ++units_version;

  const bool speaks = (mode == 0 || mode == 2) && (record->flags3() & entry_voice_flag) != 0 &&
                      party::take_entry_voice_turn(record->id()) && made->hp_now() >= least_entry_hp &&
                      !made->has_condition(silenced_condition);
  // A change of character in battle holds every chain that waits for the running ones until the
  // figures have swung over. The gate goes on the main chain after the new figure's chain, which
  // itself waits for the running chains: before it, the figure would wait for its own gate.
  std::shared_ptr<const int> gate;
  if (interface && (mode == 0 || mode == 1)) gate = std::make_shared<const int>(0);
  placed_player_t placed{made, add_player_actor(*made)};
  if (gate) interface->root()->push(interface->wait_watch(gate));
  const auto figure = static_cast<gameid::UNIT_ID>(made->id);
  if (interface && placed.chain) {
    const Interface::interface_t& facade = *interface;
    node_ptr& chain = placed.chain;
    if (gate) {
      chain = chain->push(facade.fade_actor(figure, gate, Interface::fade_speed_t(false),
                                            Interface::fade_speed_t(false), -1, 0.0));
    }
    chain = chain->push(Interface::make_scope_callback(*facade.impl, figure));
    chain = chain->push(Interface::make_pc_face_callback(facade, record->id()));
    if (speaks) chain = chain->push(facade.voice_line(static_cast<gameid::UNIT_ID>(record->id()), 1, {}));
    if (previous) chain = take_over_hug(facade, chain, *previous, made);
    chain = push_condition_markers(*this, facade, chain, *made);
  } else if (previous) {
    take_over_hug_record(*previous, made);
  }

  // The previous players leave the floor.
  std::vector<std::shared_ptr<unit::unit_t>> leaving;
  for (auto it = units.begin(); it != units.end();) {
    const std::shared_ptr<unit::unit_t>& unit = it->second;
    if (unit && (unit == made || (unit->type & unit::type_bits::player) == 0)) {
      ++it;
      continue;
    }
    if (unit) leaving.push_back(unit);
    it = units.erase(it);
  }
  // With the gate, the figures swing once it opens: the new one in, the previous ones out, each
  // erased 0.05 s after its swing. Without it, the previous figures are erased at once.
  if (interface && !(gate && placed.chain)) {
    for (const std::shared_ptr<unit::unit_t>& unit : leaving) {
      interface->root()->push(interface->erase_actor(static_cast<gameid::UNIT_ID>(unit->id)));
    }
  } else if (interface) {
    const Interface::interface_t& facade = *interface;
    node_ptr& chain = placed.chain;
    chain = chain->push(facade.swap(figure, true, area_centre(made->area()), gate, swap_seconds));
    for (const std::shared_ptr<unit::unit_t>& unit : leaving) {
      chain = chain->push(facade.swap(static_cast<gameid::UNIT_ID>(unit->id), false, area_centre(unit->area()), gate,
                                      swap_seconds));
    }
  }

  data::set_ivalue(active_character_variable, player_id);
  if (!interface) {
    if (logic != nullptr) logic->push_turn_orders(*made);
    return placed;
  }
  const Interface::interface_t& facade = *interface;
  const auto hp_figures = facade.hp_figures(made->hp_now(), made->max_hp(), true);
  node_ptr tail = placed.chain ? placed.chain->push(hp_figures) : facade.root()->push(hp_figures);
  tail = tail->push(facade.tp_figures(figure, unit::player_tp_now(), unit::player_tp_max(), false));
  if (gate) {
    tail = tail->push(Interface::release_at(*facade.impl, std::move(gate)));
    node_ptr erased = tail->push(facade.wait_time(swap_seconds + swap_offset));
    for (const std::shared_ptr<unit::unit_t>& unit : leaving) {
      erased = erased->push(facade.erase_actor(static_cast<gameid::UNIT_ID>(unit->id)));
    }
  }
  tail = tail->push(Interface::make_call_callback(*facade.impl, [this, weak = std::weak_ptr<unit::unit_t>(made)] {
    if (const std::shared_ptr<unit::unit_t> unit = weak.lock(); unit && logic != nullptr) logic->push_turn_orders(*unit);
  }));
  placed.chain = tail;
  return placed;
}

std::shared_ptr<unit::unit_t> system_t::add_ally(const ally_request_t& request) {
  const ally_join_t join = ally_join_check(request.valet_id, request.alive_only);
  if (join.record == nullptr) return nullptr;
  std::int32_t direction = join.player->dir;
  if (!request.keep_direction) direction = direction >= 0 && direction < 8 ? (direction + 2) % 8 : -1;
  const horizontal_t<int> reference = request.reference.value_or(horizontal_t<int>{join.player->area().left,
                                                                                   join.player->area().top});
  // The unit mode: the cell must be open and free of other units.
  constexpr std::int32_t unit_placement_mode = 1;
  const logic::placement_query_t query{false, unit_placement_mode, 1, request.valet_id, this, nullptr};
  const logic::found_cell_t found = logic::find_free_cell_ring(reference, 0, query);
  horizontal_t<int> cell{found.x, found.y};
  if (request.target) {
    cell = *request.target;
  } else if (!found.found) {
    return nullptr;
  }
  const unit::creation_record_t creation = unit::new_creation_record(this, &shared_counter, join.record, cell,
                                                                     direction, floor_seed, ally_type);
  const std::shared_ptr<unit::valet_unit_t> made =
      make_valet_unit(creation, static_cast<std::int32_t>(request.order), false, request.extra);
  if (!made) return nullptr;
  if (!request.skip_refresh) {
    made->refresh();
  }
  register_ally(made);
  units[made->id] = made;
  ++units_version;
  node_ptr chain = add_player_actor(*made);
  if (interface && chain) {
    const Interface::interface_t& facade = *interface;
    chain = chain->push(Interface::make_waiting_flag_callback(*facade.impl));
    if (request.cockpit_token) {
      chain = chain->push(facade.wait_watch(request.cockpit_token));
      const ally_order_key_t key = made->own_key();
      chain = chain->push(facade.add_valet_cockpit(made->info->id(), static_cast<gameid::UNIT_ID>(made->id), made->level(), made->hp_now(),
                                                   made->max_hp(), static_cast<std::int32_t>(key.number), key.flag != 0));
    }
  }
  if (!request.appearance_token.expired()) push_appearance_token(chain, made->id, request.appearance_token, false);
  return made;
}

bool set_player_from_script(const std::int32_t x, const std::int32_t y, const std::int32_t direction) {
  const data::int_set& players = data::valet_active_map(data::game_tables().player_table);
  std::int32_t character = data::get_signed(active_character_variable);
  if (!players.contains(character)) {
    if (players.empty()) {
      data::set_ivalue(active_character_variable, 0);
      return false;
    }
    character = *players.begin();
    data::set_ivalue(active_character_variable, character);
  }
  system_t* const battle = running_battle();
  if (battle == nullptr) return false;
  // Wrapping arithmetic: a coordinate near the largest int lands off the grid, never overflows.
  const auto on_grid = [](const std::int32_t value) {
    return value == no_coordinate ? value
                                  : static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + grid_border);
  };
  system_t::player_result_t result = battle->set_player(character, {on_grid(x), on_grid(y)}, direction, true);
  if (!result.success) return false;
  battle->finish_party(result.chain, result.allies);
  return true;
}

namespace party {

std::optional<marker_lists_t> condition_marker_lists(const std::vector<std::int32_t>& ids) {
  // The conditions whose marker a new player shows, with the marker reported for each.
  constexpr std::pair<std::int32_t, std::int32_t> markers[] = {
      {0x24000011, 0x24800001}, {0x24000012, 0x24800002}, {0x24000035, 0x24800003}};
  marker_lists_t lists{ids, ids};
  bool any = false;
  for (const auto& [condition, marker] : markers) {
    if (std::find(ids.begin(), ids.end(), condition) == ids.end()) continue;
    any = true;
    lists.after.push_back(marker);
    lists.before.erase(std::remove(lists.before.begin(), lists.before.end(), condition), lists.before.end());
  }
  if (!any) return std::nullopt;
  std::sort(lists.after.begin(), lists.after.end());
  lists.after.erase(std::unique(lists.after.begin(), lists.after.end()), lists.after.end());
  return lists;
}

}  // namespace party

}  // namespace tovrane::battle
