// The active player's switch.
#include "battle/party/active_player.h"

#include <iterator>

#include "battle/system/main.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "core/process/adapters.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

constexpr std::uint32_t active_player_variable = 0;
constexpr horizontal_t<int> unplaced_cell{-1, -1};
constexpr std::int32_t unplaced_direction = 4;

// Not owned: whoever sets a listener must clear it before the listener goes, because
// `set_active_player` calls through this pointer.
camp_party_listener_t* camp_listener = nullptr;

bool camp_open() { return process::immediate::owner().body != nullptr; }

bool takes_input(const system_t& battle) {
  // The battle holds its main weakly; once that is gone, the battle counts as not ready for input.
  const std::shared_ptr<main_t> running = battle.main.lock();
  return running && running->input_ready();
}

}  // namespace

camp_party_listener_t* camp_party_listener() { return camp_listener; }
void set_camp_party_listener(camp_party_listener_t* const camp) { camp_listener = camp; }

switch_result_t switch_active_player(system_t* const battle, const switch_options_t& options, const std::int32_t id) {
  if (id == 0) return {};
  if (battle == nullptr) {
    data::set_ivalue(active_player_variable, id);
    return {nullptr, true};
  }
  if (!options.force && !takes_input(*battle) && !camp_open()) return {};
  const std::shared_ptr<unit::unit_t> player = battle->player();
  if (!player) {
    system_t::player_result_t placed = battle->set_player(id, unplaced_cell, unplaced_direction, false);
    return {std::move(placed.player), placed.success};
  }
  const h_rect_t<int> area = player->area();
  system_t::placed_player_t placed = battle->place_player(id, {area.left, area.top}, player->dir, options.mode);
  // A failed placement leaves here, before the save, so nothing is saved for a switch that did not
  // happen.
  if (!placed.unit) return {};
  if (battle->lists != nullptr) battle->lists->auto_save(true, true, false);
  return {std::move(placed.unit), true};
}

switch_result_t set_active_player(system_t* const battle, const std::int32_t id) {
  switch_result_t result = switch_active_player(battle, switch_options_t{}, id);
  // The listener is told here and not in `switch_active_player`, so a direct call of that one does
  // not reach the camp. A switch without a battle is told too.
  if (result.success && camp_listener != nullptr) camp_listener->active_player_changed(id);
  return result;
}

std::int32_t next_active_player(system_t* const battle) {
  const data::int_set& party = data::valet_active_map(data::game_tables().player_table);
  if (party.empty()) return 0;
  const std::int32_t current = data::get_signed(active_player_variable);
  // The member after the active one, after the last the first; the first when the active player
  // is not a member.
  auto next = party.find(current);
  // The step forward is taken only when the member was found, since stepping past the end is
  // undefined. With members {3, 5, 9}, 5 gives 9, 9 wraps to 3, and 4, not a member, gives 3.
  if (next == party.end() || ++next == party.end()) next = party.begin();
  const std::int32_t id = *next;
  // A party whose only member is active wraps to itself; leaving here spares a new placement and
  // save.
  if (id == current) return 0;
  return set_active_player(battle, id).success ? id : 0;
}

std::int32_t prev_active_player(system_t* const battle) {
  const data::int_set& party = data::valet_active_map(data::game_tables().player_table);
  if (party.empty()) return 0;
  const std::int32_t current = data::get_signed(active_player_variable);
  // The member before the active one, before the first the last; the last when the active player
  // is not a member.
  auto found = party.find(current);
  // The first member is tested before stepping back, and the party is not empty here, so both uses
  // of `std::prev` are valid. With members {3, 5, 9}, 9 gives 5, 3 wraps to 9, and 4, not a
  // member, gives 9.
  auto previous = found == party.end() || found == party.begin() ? std::prev(party.end()) : std::prev(found);
  const std::int32_t id = *previous;
  if (id == current) return 0;
  return set_active_player(battle, id).success ? id : 0;
}

}  // namespace tovrane::battle
