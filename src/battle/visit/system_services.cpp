// The battle system's services: each call handed to the running battle's step or the battle
// system's function named for it.
#include "battle/visit/system_services.h"

#include <utility>

#include "battle/bridge/io.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/floor_names.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/visit/visit.h"

namespace tovrane::battle::visit {

namespace {

// Being a function-local static, the opener is built on first use, so it can be set from another
// file's static initialisation. It starts empty and is one slot for the whole process, not one per
// battle.
dungeon_camp_opener_t& dungeon_camp_opener() {
  static dungeon_camp_opener_t opener;
  return opener;
}

// The running battle while it lives.
std::shared_ptr<main_t> running(system_t& system) { return system.main.lock(); }

// A system whose logic services are null answers false, so the step then runs as for an unflagged
// player.
bool flagged_player(system_t& system, unit::unit_t& player) {
  return system.logic != nullptr && system.logic->player_is_flagged(player);
}

}  // namespace

std::vector<data::skill_slot_t> battle_system_services_t::devil_list() { return {}; }

// With no running battle the call does nothing and leaves `input` untouched; the other step calls
// here behave alike.
void battle_system_services_t::begin_walk_step(unit::unit_t& player, const bool flagged, camp::completion_t& input,
                                               const std::int32_t direction) {
  // The locked pointer holds the battle object until the block ends, so it stays alive even if the
  // step drops its last other owner.
  if (const std::shared_ptr<main_t> main = running(system_)) {
    // The orders live only for this call: the step needs a list to work on, but nothing is handed
    // back to the caller.
    logic::act_orders_t orders;
    main->step_player(orders, player, flagged, input, direction);
  }
}

void battle_system_services_t::begin_attack_step(unit::unit_t& player, const bool flagged, camp::completion_t& input,
                                                 const std::int32_t direction) {
  if (const std::shared_ptr<main_t> main = running(system_)) {
    logic::act_orders_t orders;
    main->run_command_step(orders, player, flagged, input, direction, 0);
  }
}

// This call takes no flag from its caller, unlike the other steps, so the flag is asked of the
// logic services at the moment of the step.
void battle_system_services_t::begin_wait_step(unit::unit_t& player, camp::completion_t& input) {
  if (const std::shared_ptr<main_t> main = running(system_)) main->turn_step(player, flagged_player(system_, player), input);
}

void battle_system_services_t::begin_order_step(unit::unit_t& player, const bool flagged, camp::completion_t& input,
                                                logic::action_context_t& context) {
  if (const std::shared_ptr<main_t> main = running(system_)) main->action_step(player, flagged, input, context);
}

void battle_system_services_t::after_input_check() {
  if (const std::shared_ptr<main_t> main = running(system_)) main->show_win_event(true);
}

void battle_system_services_t::auto_save(const bool save_now, const bool refresh, const bool title) {
  battle_auto_save(save_now, refresh, title);
}

// Replaces whatever was set before; passing an empty function makes later openings return an empty
// pointer.
void set_dungeon_camp_opener(dungeon_camp_opener_t opener) { dungeon_camp_opener() = std::move(opener); }

std::weak_ptr<void const> open_dungeon_camp(const std::int32_t kind, const std::int32_t index,
                                            std::shared_ptr<camp::io_t> bridge) {
  const dungeon_camp_opener_t& opener = dungeon_camp_opener();
  // Both are tested before the bridge is moved on: calling an empty `std::function` would throw,
  // and an opener never receives a null bridge.
  if (!opener || !bridge) return {};
  return opener(kind, index, std::move(bridge));
}

std::weak_ptr<void const> battle_system_services_t::open_camp_from_dungeon(const std::int32_t kind,
                                                                           const std::int32_t index,
                                                                           std::shared_ptr<io_t> bridge) {
  return open_dungeon_camp(kind, index, std::move(bridge));
}

void battle_system_services_t::add_waiting(std::weak_ptr<void const> entry) {
  // An expired entry locks to null and is passed on as null. The cast only removes const from the
  // pointer type, and the ownership taken by the lock is shared with the original token.
  system_.add_waiting(std::const_pointer_cast<void>(entry.lock()));
}

void battle_system_services_t::boost(const double seconds) { system_.boost(seconds); }

void battle_system_services_t::begin_turn_end_step(unit::unit_t& player, const bool flagged, const bool catching_up) {
  if (const std::shared_ptr<main_t> main = running(system_)) main->quiet_step(player, flagged, catching_up);
}

bool battle_system_services_t::is_busy() {
  // Without a running battle the answer is false, so a caller polling this does not wait on a
  // battle that is gone.
  const std::shared_ptr<main_t> main = running(system_);
  return main && main->is_busy();
}

void battle_system_services_t::end_battle() {
  if (const std::shared_ptr<main_t> main = running(system_)) main->end();
}

std::shared_ptr<unit::litem_t> battle_system_services_t::add_select_item(const data::item_t& item,
                                                                         const horizontal_t<int>& cell,
                                                                         const std::int32_t mode) {
  // An item with no info record adds nothing to the system and gives null.
  if (item.info == nullptr) return nullptr;
  // Null can also come from the cast, when the object made is not a `litem_t`; in that case
  // `add_select_item` has already run.
  return std::dynamic_pointer_cast<unit::litem_t>(system_.add_select_item(item.info, cell, mode, item, {}).object);
}

// The actor is lifted on a chain of its own, then made to sink away for its next making.
void battle_system_services_t::discard_actor(unit::lower_t& object) {
  // The system's destructor resets the facade, and without one there is no root chain to push on.
  if (!system_.interface) return;
  system_.discard_actor(system_.interface->root()->push(nullptr), object, {}, 0.0);
}

std::u16string battle_system_services_t::floor_name_text(const std::int32_t floor_id) {
  const wstring_t name = floor_name(floor_id);
  if (name.empty()) return {};
  // The text is copied out by its length, because `name` and its buffer end with this function.
  return std::u16string(name.c_str(), static_cast<std::size_t>(name.length()));
}

bool battle_system_services_t::choose_item_use(const std::int32_t bag_index, item_use_choice_t& choice) {
  const std::shared_ptr<main_t> main = running(system_);
  if (!main) return false;
  // The bridge is given a raw pointer to the battle, which the `main` local above keeps valid
  // during the choice. False without a battle leaves `choice` unchanged.
  const auto bridge = std::make_shared<io_t>(&system_, main.get());
  return bridge->choose_item_use(bag_index, choice);
}

// Ends the turn through the same `quiet_step` as `begin_turn_end_step`, with catching up fixed to
// false; `input` is not completed here.
void battle_system_services_t::finish_player_turn(unit::unit_t& player, const bool flagged,
                                                  camp::completion_t& /*input*/, bool /*redraw*/) {
  if (const std::shared_ptr<main_t> main = running(system_)) main->quiet_step(player, flagged, false);
}

// The services work directly on the system given here, so they must not be used after it is
// destroyed.
std::unique_ptr<system_services_t> make_system_services(system_t& system) {
  return std::make_unique<battle_system_services_t>(system);
}

}  // namespace tovrane::battle::visit
