// The appear commands of units and floor objects, their dressing, and the actor wrappers that
// choose the chain a new actor is shown on.
#include <functional>
#include <memory>
#include <set>

#include "battle/act/batch.h"
#include "battle/joining/actor_setup.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/view/aura.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/stratum/floor.h"
#include "battle/logic/view/view_batch.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/stratum/grid.h"
#include "battle/unit/player_unit.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/valet_unit.h"
#include "data/state/tables/carried_enemies.h"

namespace tovrane::battle {
namespace {

using joining::dress_step_t;

// Builds the command chains that show a new unit or floor object. The make functions turn an
// actor's parameters into an appear command and hang its dressing behind it, and the add wrappers
// choose the chain that command is pushed on. A unit's dressing follows the steps of
// plan_unit_dressing, each command pushed onto the one before it. The functions that extend a
// given chain return its new end, or the chain as it came when there is nothing to add. Without an
// interface no command is made.
gameid::UNIT_ID actor_id_of(const unit::object_t& object) { return static_cast<gameid::UNIT_ID>(object.id); }

// The hide priority of the view batch's fades.
constexpr std::int32_t sight_hide_priority = -1;

// What the player sees now that a unit joined: the view batch of the player's room (of the whole
// floor while its view is limited or it stands outside a room), its fades, the tokens let go and
// the markers, after `tail`.
std::shared_ptr<driver::node_t> push_sight_update(system_t& system, Interface::interface_t& iface,
                                                  std::shared_ptr<driver::node_t> tail) {
  // Nothing can be seen without a player, so the chain goes back unchanged and the caller may go
  // on pushing to it.
  const std::shared_ptr<unit::player_unit_t> player = system.player_unit();
  if (!player) return tail;
  unit::sight_t view;
  player->sight(view);
  const std::int32_t cell = stratum::grid_index(horizontal_t<int>{player->has_area_t::area.left,
                                                                   player->has_area_t::area.top});
  logic::pc_t& controller = logic::get_pc(*player);
  logic::scoped_t batch(controller.blind);
  const std::int32_t room = stratum::room_index_of_cell(system.floor, cell);
  if (view.whole_floor || room == -1) {
    logic::refresh_view_all(batch, system, *player, view.range);
  } else {
    logic::refresh_view_at(batch, system, *player, view.range, controller.mark_filter, room);
  }
  for (auto& [figure, opacity, owner] : batch.hide_list) {
    // An entry whose owner has gone gets no fade; for the others the locked pointer keeps the
    // owner alive while the command is made.
    if (const std::shared_ptr<void> keeper = owner.lock()) {
      tail = tail->push(iface.fade_actor(figure, keeper, Interface::fade_speed_t(false), Interface::fade_speed_t(false),
                                         sight_hide_priority, opacity));
    }
  }
  // The list is moved into the callback, so the batch must not be asked for it afterwards.
  if (!batch.show_list.empty()) {
    tail = tail->push(Interface::make_clear_list_callback(*iface.impl, std::move(batch.show_list)));
  }
  if (!batch.marker_ids.empty()) {
    // The set drops repeated ids, so a figure is named once in the marker update.
    std::set<gameid::UNIT_ID> markers;
    for (const std::int32_t id : batch.marker_ids) markers.insert(static_cast<gameid::UNIT_ID>(id));
    tail = tail->push(iface.update_marker(markers));
  }
  return tail;
}

// Makes the single command of one step. The sight step gives null because it may need several
// commands, which dress_unit_actor gets from push_sight_update.
std::shared_ptr<driver::node_t> dress_command(Interface::interface_t& iface, unit::unit_t& unit,
                                              const dress_step_t& step) {
  const gameid::UNIT_ID id = actor_id_of(unit);
  switch (step.kind) {
    case dress_step_t::cockpit: {
      // The reference cast throws for any other unit; plan_unit_dressing adds this step only after
      // the same cast has succeeded.
      const auto& valet = dynamic_cast<const unit::valet_unit_t&>(unit);
      return iface.add_valet_cockpit(valet.valet_id, id, unit.level(), unit.hp_now(), unit.max_hp(), valet.order,
                                     valet.order_flag);
    }
    case dress_step_t::conditions:
      return iface.conditions(id, logic::sorted_icon_conditions(unit), logic::passive_marks(unit));
    case dress_step_t::aura: {
      const std::array<float, 2> pair = unit.kind119_factors();
      return Interface::make_change_aura_callback(*iface.impl, id, {logic::unit_aura_kind, pair[0], pair[1]}, true);
    }
    case dress_step_t::footer_gauge:
      return iface.footer_auto(id, unit.name(), unit.is_dying() ? 1 : 0, unit.hp_now(), unit.max_hp());
    case dress_step_t::model_part:
      return iface.reload_model(id, step.slot, step.model);
    case dress_step_t::sight:
      return nullptr;
  }
  return nullptr;
}

// The appear command of `init`, with `dress` chained after it; a zero wait when none is made.
std::shared_ptr<driver::node_t> appear(Interface::interface_t& iface, std::shared_ptr<const Interface::unit_actor_init_t> init,
                                       const std::function<void(const std::shared_ptr<driver::node_t>&)>& dress) {
  std::shared_ptr<driver::node_t> command = iface.add_actor(std::move(init));
  // The zero wait gives callers a node to chain on even when no actor was made; the dressing is
  // then left out.
  if (!command) return iface.wait_time(0.0);
  // The dressing is attached before the command is returned, so whoever pushes the command brings
  // the whole set along.
  dress(command);
  return command;
}

}  // namespace

// Null only without an interface. The lambda may capture by reference because appear() calls it
// before returning and does not keep it.
system_t::node_ptr system_t::make_unit_actor(unit::unit_t& unit, const std::int32_t mode) {
  if (!interface) return nullptr;
  return appear(*interface, make_unit_actor_init(unit),
                [&](const node_ptr& command) { dress_unit_actor(command, unit, mode); });
}

system_t::node_ptr system_t::make_lower_actor(unit::lower_t& object, const std::int32_t mode) {
  if (!interface) return nullptr;
  return appear(*interface, make_lower_actor_init(object),
                [&](const node_ptr& command) { dress_lower_actor(command, object, mode); });
}

void system_t::dress_unit_actor(const node_ptr& chain, unit::unit_t& unit, const std::int32_t mode) {
  if (!interface || !chain) return;
  // Moves on to each pushed command, so the steps run in the planned order and not side by side
  // from the appear command.
  node_ptr tail = chain;
  for (const dress_step_t& step : joining::plan_unit_dressing(*this, unit, mode)) {
    if (step.kind == dress_step_t::sight) {
      tail = push_sight_update(*this, *interface, tail);
    } else if (node_ptr command = dress_command(*interface, unit, step)) {
      tail = tail->push(std::move(command));
    }
  }
}

void system_t::dress_lower_actor(const node_ptr& chain, unit::lower_t& object, const std::int32_t /*mode*/) {
  if (!interface || !chain) return;
  node_ptr tail = chain;
  // Bit 0 of the difficulty's byte 192 turns the fade of traps off; without a difficulty record
  // the fade stays possible.
  const bool traps_unfaded = difficulty != nullptr && (difficulty->bytes[192] & 0x01u) != 0;
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  // The fade needs all of these: an object that is a trap, a record for it, and bit 0 of the
  // record's byte 71. The footer below follows in either case.
  if (!traps_unfaded && trap != nullptr && object.info != nullptr && (object.info->bytes[71] & 0x01u) != 0) {
    tail = tail->push(interface->fade_in_out(actor_id_of(object), !trap->ext, true));
  }
  tail->push(interface->footer(actor_id_of(object), object.name()));
}

namespace {

// The rule every wrapper shares: the set-up chain while the set-up lasts, then the main chain
// when immediate, else a join after every running chain.
system_t::node_ptr push_appear(system_t& system, const bool setup, const bool immediate, system_t::node_ptr command) {
  // Must come before the interface is dereferenced: the make functions return null exactly when
  // there is none.
  if (!command) return nullptr;
  Interface::interface_t& iface = *system.interface;
  // Tested first, so during the set-up the immediate flag makes no difference.
  if (setup) return iface.pre_root()->push(std::move(command));
  if (immediate) return iface.root()->push(std::move(command));
  return iface.root()->join_tails()->push(std::move(command));
}

// Uses the same token test as the wrappers, so the mode and the chain agree. In plan_unit_dressing
// the mode decides whether an ally gets its cockpit panel (not in battle) and whether a joining
// unit refreshes the sight (only in battle).
std::int32_t appear_mode(const system_t& system) {
  return system.wait_token ? joining::appear_at_setup : joining::appear_in_battle;
}

}  // namespace

system_t::node_ptr system_t::add_player_actor(unit::unit_t& unit) {
  const bool setup = wait_token != nullptr;
  // Players, like the items below, have no immediate form: after the set-up they wait for the
  // running chains.
  return push_appear(*this, setup, false, make_unit_actor(unit, appear_mode(*this)));
}

system_t::node_ptr system_t::add_enemy_actor(unit::unit_t& unit, const bool immediate) {
  const bool setup = wait_token != nullptr;
  return push_appear(*this, setup, immediate, make_unit_actor(unit, appear_mode(*this)));
}

system_t::node_ptr system_t::add_lower_actor(unit::lower_t& object, const bool immediate) {
  const bool setup = wait_token != nullptr;
  return push_appear(*this, setup, immediate, make_lower_actor(object, appear_mode(*this)));
}

system_t::node_ptr system_t::add_litem_actor(unit::litem_t& item) {
  const bool setup = wait_token != nullptr;
  return push_appear(*this, setup, false, make_lower_actor(item, appear_mode(*this)));
}

system_t::node_ptr system_t::push_appearance_token(const node_ptr& chain, const std::int32_t id,
                                                   const std::weak_ptr<void const>& token, const bool fade_flag) {
  // An expired token has nothing left to hold the figure by, so neither the fade nor the
  // attachment is added.
  if (!interface || !chain || token.expired()) return chain;
  const auto figure = static_cast<gameid::UNIT_ID>(id);
  return chain
      ->push(interface->fade_actor(figure, token, Interface::fade_speed_t(fade_flag), Interface::fade_speed_t(false), -1,
                                   0.0))
      ->push(Interface::make_attach_callback(*interface->impl, figure, token));
}

// Adds the unit behind `out` and moves `out` on to the new command, so several units called in
// turn appear one after another. If no command can be made, `out` and the batch stay as they were.
void system_t::appear_for_order(act::act_batch_t& batch, std::shared_ptr<driver::has_push_t>& out,
                                unit::unit_t& unit) {
  if (!out) return;
  node_ptr command = make_unit_actor(unit, joining::appear_in_battle);
  if (!command) return;
  out->push(command);
  // Must precede the move below, which leaves `command` empty.
  batch.last[actor_id_of(unit)] = command;
  out = std::move(command);
}

system_t::node_ptr system_t::carried_enemy_gauge(unit::unit_t& enemy, const node_ptr& chain) {
  if (!interface || !chain) return chain;
  // Only the HP may come from the carried table; the name, the dying mark and the maximum are the
  // unit's own.
  const double hp = joining::carried_enemy_hp(enemy.id, enemy.hp_now());
  return chain->push(
      interface->footer_auto(actor_id_of(enemy), enemy.name(), enemy.is_dying() ? 1 : 0, hp, enemy.max_hp()));
}

// With 30 HP of its own and an entry of 12 the enemy shows 12; without a table, or without an
// entry for its id, it shows 30.
double joining::carried_enemy_hp(const std::int32_t id, const double own) {
  const data::carried_enemies_t* carried = data::find_carried_enemies();
  if (carried == nullptr) return own;
  const auto entry = carried->find(id);
  return entry != carried->end() ? entry->second.hp : own;
}

system_t::node_ptr system_t::show_unit_actor(const node_ptr& chain, unit::unit_t& unit) {
  if (!interface || !chain) return chain;
  return chain->push(interface->show_actor(actor_id_of(unit), {}, Interface::fade_speed_t(true),
                                           Interface::fade_speed_t(false), 0));
}

std::shared_ptr<driver::has_push_t> system_t::add_unit_actor(Interface::interface_t& iface,
                                                              std::shared_ptr<driver::has_push_t> after,
                                                              unit::unit_t& unit) {
  // Only this system's own interface is accepted, because make_unit_actor works with the member
  // and not with `iface`. In each refused case `after` comes back, so callers can go on chaining.
  if (interface == nullptr || &iface != interface.get() || !after) return after;
  node_ptr command = make_unit_actor(unit, joining::appear_in_battle);
  if (!command) return after;
  // Unlike appear_for_order, this leaves no entry in an order batch; the returned command is the
  // next place to push.
  after->push(command);
  return command;
}

}  // namespace tovrane::battle
