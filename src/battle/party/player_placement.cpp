// The player and the party put on the floor: the player's placement (also a change of character
// in battle), the allies beside it, and the party's last steps. Members of `system_t`
// (battle/system/system.h).
#include <algorithm>
#include <cfloat>
#include <set>

#include "battle/logic/geometry/free_cell.h"
#include "battle/party/entry_voice.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit_factories.h"
#include "battle/unit/unit_records.h"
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

  placed_player_t placed{made, nullptr};
  const bool speaks = (mode == 0 || mode == 2) && (record->flags3() & 0x20u) != 0 &&
                      party::take_entry_voice_turn(record->id()) && made->hp_now() >= least_entry_hp &&
                      !made->has_condition(silenced_condition);
  placed.chain = add_player_actor(*made);
  if (interface && placed.chain && speaks) placed.chain = placed.chain->push(interface->voice_line(static_cast<gameid::UNIT_ID>(made->id), 1, {}));

  // The previous players leave the floor.
  for (auto it = units.begin(); it != units.end();) {
    const bool gone = !it->second || (it->second != made && (it->second->type & unit::type_bits::player) != 0);
    if (gone) {
      if (it->second && interface) interface->root()->push(interface->erase_actor(static_cast<gameid::UNIT_ID>(it->second->id)));
      it = units.erase(it);
    } else {
      ++it;
    }
  }
  data::set_ivalue(active_character_variable, player_id);
  if (interface) {
    const Interface::interface_t& facade = *interface;
    facade.root()->push(facade.hp_figures(made->hp_now(), made->max_hp(), true));
    facade.root()->push(facade.tp_figures(static_cast<gameid::UNIT_ID>(made->id), unit::player_tp_now(), unit::player_tp_max(), false));
  }
  if (logic != nullptr) logic->push_turn_orders(*made);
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
      make_valet_unit(creation, static_cast<std::int32_t>(request.order), false, 0);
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

}  // namespace tovrane::battle
