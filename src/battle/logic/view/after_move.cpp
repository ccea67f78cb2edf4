// The follow-up of a move of the player and of a computer-controlled unit.
#include "battle/logic/view/after_move.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/callbacks/passive_callbacks.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/view/aura.h"
#include "battle/logic/view/room_scope.h"
#include "battle/logic/view/view_batch.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_radar.h"
#include "battle/stratum/grid.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle::logic {
namespace {

// Brings the shared battle state up to date after a unit has moved and gathers the orders that
// show the result. `follow_player_move` and `follow_npc_move` do the bookkeeping (floor map,
// trails, remembered exits, immediate queue) and leave order making to the callbacks they are
// given. The refresh functions around them choose those callbacks, so the same steps feed either
// an order list or a running action. For the player the follow-up comes first, then the presence
// list, then the room scope. The unit's area must already lie at the new cell, since several steps
// read it instead of the cell passed in.
constexpr std::uint8_t inert_record_bit = 0x02;          // byte 0x46 of the unit record
constexpr std::uint8_t checks_immediate_bit = 0x01;      // byte 0x4A: moving it checks the immediate queue
constexpr std::uint8_t acts_when_felled_bit = 0x40;      // byte 0x45: held at 1 HP, acts at once
constexpr std::uint32_t floor_marker_flag_bit = 0x0100;  // bit 0 of the floor state's flag byte
constexpr std::uint8_t companion_side_bit = 0x02;        // of the party byte

std::int32_t room_of(const system_t& system, const std::int32_t cell) {
  return stratum::room_index_of_cell(system.floor, cell);
}

// The binary search relies on the room's exit list being in ascending order; callers rule out room
// -1 first.
bool is_room_exit(const system_t& system, const std::int32_t room, const std::int32_t cell) {
  const std::vector<stratum::grid_no>& exits = stratum::room_exit_cells(system.floor, room);
  return std::binary_search(exits.begin(), exits.end(), static_cast<stratum::grid_no>(cell));
}

// The trail of a move against the turn counter: a jump stamped at this turn empties it and keeps
// only the new cell; a walk joins the old cell and the new one.
void follow_trail(log_t& controller, const std::int32_t counter, const std::int32_t new_cell,
                  const std::int32_t old_cell) {
  // The stamp is used up here, so a second move in the same turn counts as a walk again. With
  // counter 7 and stamp 7 the trail ends up holding just the new cell; with stamp -1, a step from
  // 40 to 41 hands in 40 and then 41.
  if (controller.trail_reset_turn == counter) {
    controller.trail_reset_turn = -1;
    controller.trail_reset_done = counter;
    controller.trail.clear();
  } else {
    remember_cell(controller.trail, old_cell, trail_limit);
    controller.acted = true;
  }
  remember_cell(controller.trail, new_cell, trail_limit);
  controller.acted = true;
}

// Every enemy standing in the room the player left remembers the room's other exits.
void note_exits_for_room_enemies(system_t& system, const std::int32_t room, const std::int32_t new_cell) {
  const std::vector<stratum::grid_no>& exits = stratum::room_exit_cells(system.floor, room);
  for (const auto& [id, unit] : system.units) {
    auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(unit.get());
    // The cast alone does not make a unit an enemy: its type word must carry an enemy bit too. An
    // empty entry in the unit table yields a null cast and is skipped here.
    if (enemy == nullptr || enemy_byte(*enemy) == 0 || room_of(system, unit_grid_cell(*enemy)) != room) continue;
    ai_t& ai = get_ai(*enemy);
    for (const stratum::grid_no exit : exits) {
      // The exit the player has just stepped onto is left out. If the player left the room some
      // other way, no exit matches `new_cell` and the whole list is remembered.
      if (exit != new_cell) remember_cell(ai.exit_memory, exit, exit_memory_limit);
    }
  }
}

// The show-and-hide turn of every unit on the presence list; gone units leave it.
template <class TakeTurn>
void walk_presence_list(TakeTurn&& take_turn) {
  std::list<std::weak_ptr<unit::npc_unit_t>>& list = unit::peeking_units();
  for (auto it = list.begin(); it != list.end();) {
    // The lock keeps the unit alive for the length of its turn, even if its last other owner lets
    // go of it meanwhile.
    const std::shared_ptr<unit::npc_unit_t> unit = it->lock();
    if (!unit) {
      it = list.erase(it);
      continue;
    }
    // Advancing before the call keeps the loop valid should the turn take this unit's own node off
    // the list; removing the node after it would still break the walk.
    ++it;
    take_turn(*unit);
  }
}

unit::sight_t sight_of(unit::unit_t& unit) {
  unit::sight_t view;
  unit.sight(view);
  return view;
}

// Edges are half-open, so areas that merely touch do not overlap: a right edge of 5 against a left
// edge of 5 fails the test 5 < 5.
bool areas_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The moved unit's figure for the player: by the scope's range while the view is limited, else
// shown (and marked when it may act and is in the room, in view or revealed) when it stayed in,
// entered or left the player's room.
void refresh_npc_for_player(unit::npc_unit_t& unit, const std::int32_t new_room, const std::int32_t old_room,
                            const bool stayed, const scope_finish_t& scoped) {
  system_t& system = *unit.system;
  const std::shared_ptr<unit::player_unit_t> player = system.player_unit();
  if (!player) return;
  pc_t& controller = get_pc(*player);
  // A live scope token means the view is limited; the range then decides alone and the room rules
  // below are not reached.
  if (controller.scope_token) {
    scoped_t batch(controller.blind);
    refresh_view_of(batch, *player, static_cast<std::int32_t>(*controller.scope_token), unit, 0);
    if (scoped) scoped(std::move(batch));
    return;
  }
  const std::int32_t player_room = room_of(system, unit_grid_cell(*player));
  if (player_room == -1) return;
  // With the player in room 3, a move from room 5 to 3 has entered, one from 3 to a corridor (-1)
  // has left, and a step within room 3 is neither, so it returns below without a batch unless the
  // unit stayed on its cell.
  const bool entered = player_room == new_room && player_room != old_room;
  const bool left = player_room != new_room && player_room == old_room;
  if (!stayed && !entered && !left) return;
  const unit::sight_t view = sight_of(*player);
  scoped_t batch(controller.blind);
  // A unit that cannot act is still shown, but without the mark. For one that can, sharing the
  // room is tested first, so the range and reveal checks run just for units elsewhere.
  const bool mark = unit.can_act() && (room_of(system, unit_grid_cell(unit)) == player_room ||
                                       is_within_view(*player, view.range, unit) || is_unit_revealed(unit, 0));
  set_object_visibility(batch, unit, true, mark);
  batch.marker_byte = 1;
  if (scoped) scoped(std::move(batch));
}

// A mover whose record checks the immediate queue queues every unit it overlaps that acts at once
// when felled (itself included).
void queue_overlapped_units(unit::npc_unit_t& unit) {
  if (unit.info == nullptr || (unit.info->flags7() & checks_immediate_bit) == 0) return;
  system_t& system = *unit.system;
  const h_rect_t<int> area = unit.area();
  for (const auto& [id, other] : system.units) {
    if (!other || other->info == nullptr || (other->info->flags2() & acts_when_felled_bit) == 0) continue;
    if (!areas_overlap(area, other->area())) continue;
    // The queue is created with its first entry, so it can be null while nobody has been queued.
    // Ids are appended without looking for an earlier entry, so one unit may appear more than
    // once.
    if (!system.hi) system.hi = std::make_unique<std::deque<std::int32_t>>();
    system.hi->push_back(other->id);
  }
}

// The player's kind-16 bits into their fixed mask; when the combined marker mask changes, an
// `upd_marker_t` for the player.
void push_marker_change(order_list& orders, const unit::player_unit_t& player, const std::uint32_t bits) {
  battle_flags_t* const flags = player.system->flags.get();
  if (flags == nullptr || *flags->player_mask() == bits) return;
  *flags->player_mask() = bits;
  // The combined mask has to be read before `update` for the comparison to mean anything. The
  // player's own mask can change while the combined one stays equal, and then no order is made.
  const std::uint32_t before = flags->combined();
  flags->update();
  if (flags->combined() == before) return;
  auto order = std::make_shared<act::upd_marker_t>(0);
  order->unit = static_cast<gameid::UNIT_ID>(player.id);
  order->serial = false;
  order->detached = true;
  order->set_mode = true;
  order->mode = static_cast<std::int32_t>(flags->combined());
  data::floor_state_holder* const state = data::find_battle_state();
  // Without a battle state the flag is simply false.
  order->flag = state != nullptr && (data::floor_state(*state).floor_info & floor_marker_flag_bit) != 0;
  orders.push_back(std::move(order));
}

}  // namespace

std::int32_t unit_grid_cell(const unit::unit_t& unit) {
  const h_rect_t<int> area = unit.area();
  return static_cast<std::int32_t>(stratum::grid_index_xy(area.left, area.top));
}

void follow_player_move(unit::player_unit_t& player, const std::int32_t new_cell, const std::int32_t old_cell,
                        const unit::sight_t& view, const aura_switch_t& aura) {
  // The aura switch runs first, so its order precedes whatever the caller appends afterwards.
  if (player.system == nullptr) return;
  system_t& system = *player.system;
  const std::int32_t new_room = room_of(system, new_cell);
  const bool moved = new_cell != old_cell;
  pc_t& controller = get_pc(player);
  update_aura(player, controller, aura);
  if (stratum::floor_t* const floor = system.floor.floor.get()) {
    // With `whole_floor` the room is not entered on the map and the reveal is passed 0 instead of
    // 1. In a corridor (room -1) just the reveal runs.
    if (!view.whole_floor && new_room != -1) stratum::enter_room(*floor, new_room);
    stratum::reveal_around_index(*floor, new_cell, view.whole_floor ? 0 : 1);
  }
  follow_trail(controller, system.pc, new_cell, old_cell);
  // An exit cell counts here when it belongs to no room itself. Stepping from room 2 onto its exit
  // 130 stores 130; further corridor steps start from room -1, so 130 stays stored.
  if (new_room == -1 && moved) {
    const std::int32_t left_room = room_of(system, old_cell);
    if (left_room != -1 && is_room_exit(system, left_room, new_cell)) controller.room_exit_cell = new_cell;
  }
  // Without an old cell there is no room to have left; the map and the trail have been handled by
  // now.
  if (old_cell == -1) return;
  const std::int32_t old_room = room_of(system, old_cell);
  if (old_room != -1 && old_room != new_room) note_exits_for_room_enemies(system, old_room, new_cell);
}

void after_move_refresh(order_list& orders, unit::player_unit_t& player, const std::int32_t new_cell,
                        const std::int32_t old_cell, const bool initial, const bool force) {
  // Sight is read once, so the floor map and the room scope below work from the same view.
  const unit::sight_t view = sight_of(player);
  follow_player_move(player, new_cell, old_cell, view,
                     [&orders, &player, initial](const bool on) { push_change_aura(orders, player, on, initial); });
  // The take-turn operation appends to the unit services' list form; the orders move through it.
  act_orders_t listed;
  // Orders gathered so far, such as the aura's, keep their place ahead of the presence turns.
  // Until the entries are moved back, `orders` is in a moved-from state and nothing may append to
  // it.
  listed.entries = std::move(orders);
  turn_context_t context{&player};
  walk_presence_list([&listed, &context](unit::npc_unit_t& unit) { unit.take_turn(listed, true, context); });
  orders = std::move(listed.entries);
  room_scope_orders(orders, player, new_cell, view, initial, force);
}

void after_move_refresh_action(act::action_t& action, unit::player_unit_t& player, const std::int32_t new_cell,
                               const std::int32_t old_cell) {
  // A refresh on the same cell is no move, so it leaves the enemies' plans alone.
  if (new_cell != old_cell && player.system != nullptr) mark_player_moved(*player.system);
  const unit::sight_t view = sight_of(player);
  follow_player_move(player, new_cell, old_cell, view, aura_scope_lambda(action, player));
  // This form writes straight into the action, so no list has to be handed over and back.
  walk_presence_list([&action](unit::npc_unit_t& unit) { unit.take_turn_sub(action); });
  room_scope_action(action, player, new_cell, view, false, true);
}

void follow_npc_move(unit::npc_unit_t& unit, const std::int32_t new_cell, const std::int32_t old_cell,
                     const bool view_flag, const scope_finish_t& scoped, const aura_switch_t& aura) {
  if (unit.system == nullptr) return;
  system_t& system = *unit.system;
  // The cached cells are dropped before anything else, so no later step can read ones computed
  // before an inert unit moved.
  if (unit.info != nullptr && (unit.info->flags3() & inert_record_bit) != 0) system.blocking_cells.reset();
  const std::int32_t new_room = room_of(system, new_cell);
  const std::int32_t old_room = room_of(system, old_cell);
  ai_t& ai = get_ai(unit);
  // The test for having stayed compares cells, not rooms, so an in-place refresh gets past the
  // room filter even when the unit is not in the player's room.
  if (view_flag) refresh_npc_for_player(unit, new_room, old_room, new_cell == old_cell, scoped);
  update_aura(unit, ai, aura);
  queue_overlapped_units(unit);
  // Trail stamps of these units are compared with `system.en`, whereas the player's go with
  // `system.pc`; mixing the two would empty trails on the wrong turn.
  follow_trail(ai, system.en, new_cell, old_cell);
  if ((party_byte(unit) & companion_side_bit) != 0) {
    if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) {
      // When no leader is found, the cell noted earlier stays in place.
      if (const std::shared_ptr<unit::unit_t> leader = valet->previous_unit(true, true)) {
        ai.leader_cell = unit_grid_cell(*leader);
      }
    }
  }
  // This is the reverse of the player's exit rule: the old cell must be an exit of the room now
  // entered. Coming from corridor cell 87, an exit of room 4, into room 4 remembers 87; arriving
  // from a cell that is no exit remembers nothing.
  if (old_cell != -1 && new_room != -1 && new_room != old_room && is_room_exit(system, new_room, old_cell)) {
    remember_cell(ai.exit_memory, old_cell, exit_memory_limit);
  }
}

void after_move_refresh_npc(order_list& orders, unit::npc_unit_t& unit, const std::int32_t old_cell,
                            const bool view_flag) {
  // The new cell is taken from the unit's present area, so call this after the unit has been
  // placed, passing the cell it came from.
  follow_npc_move(
      unit, unit_grid_cell(unit), old_cell, view_flag,
      [&orders, &unit](scoped_t&& batch) { flush_turn_end_orders(orders, batch, unit, false); },
      [&orders, &unit](const bool on) { push_change_aura(orders, unit, on, false); });
}

void refresh_player_now(unit::player_unit_t& player) {
  if (player.system == nullptr) return;
  system_t& system = *player.system;
  order_list orders;
  // Doing the aura here first makes its order a chained one (`initial` true). `after_move_refresh`
  // checks the aura again, but the state is stored by then, so an unchanged aura adds no second
  // order.
  update_aura(player, get_pc(player),
              [&orders, &player](const bool on) { push_change_aura(orders, player, on, true); });
  const std::int32_t cell = unit_grid_cell(player);
  // Equal old and new cells mean no room was left, so no enemy gains exit memories from this call.
  after_move_refresh(orders, player, cell, cell, false, true);
  push_marker_change(orders, player, static_cast<std::uint32_t>(unit::player_kind16_bits(player)));
  // Without a presentation the orders are dropped, yet the aura state, trail and marker masks
  // updated above remain changed.
  if (orders.empty() || system.presentation == nullptr) return;
  act_orders_t batch;
  batch.entries = std::move(orders);
  system.presentation->play_orders(batch);
}

}  // namespace tovrane::battle::logic
