// The units' services: each call handed to the battle logic.
#include "battle/visit/unit_services.h"

#include <vector>

#include "battle/logic/controllers/controller_services.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/range/unit_reach.h"
#include "battle/logic/view/presence_orders.h"
#include "battle/logic/view/turn_decision.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::visit {

// The only call here that reads the stored `system_`; the others work from their arguments alone,
// so this one depends on the system still being alive.
bool battle_unit_services_t::is_cell_placeable(const std::int32_t master_id, const std::int32_t size,
                                               const std::int32_t x, const std::int32_t z) {
  return logic::placeable_for_record(system_, master_id, size, x, z);
}

// The controller calls each build a temporary `controller_services` that is gone when the call
// returns, so nothing can be kept in that object from one call to the next.
unit_controllers_t battle_unit_services_t::make_unit_log(const value_node* pc, const value_node* ai) {
  return logic::controller_services{}.make_unit_log(pc, ai);
}

void battle_unit_services_t::write_pc(const logic::pc_t& pc, value_writer& array) {
  logic::controller_services{}.write_pc(pc, array);
}

void battle_unit_services_t::write_ai(const logic::ai_t& ai, value_writer& array) {
  logic::controller_services{}.write_ai(ai, array);
}

std::shared_ptr<logic::log_t> battle_unit_services_t::get_unit_log(unit::unit_t& unit) {
  return logic::controller_services{}.get_unit_log(unit);
}

// The list's summary is how far its skills reach.
std::int32_t battle_unit_services_t::skill_list_summary(const unit::unit_t& unit, const unit::skill_slots_t& slots) {
  // The ids keep the slots' order and any repeats. With three slots of which the second has no
  // entry, two ids are passed on.
  std::vector<std::int32_t> ids;
  ids.reserve(slots.slots.size());
  for (const data::skill_slot_t& slot : slots.slots) {
    // A slot may have no entry; without this test its skill id would be read through a null
    // pointer.
    if (slot.entry != nullptr) ids.push_back(slot.entry->skill_id());
  }
  // With no filled slot the reach is still asked for, with an empty list.
  return logic::unit_reach(unit, ids);
}

void battle_unit_services_t::update_player_actor(unit::player_unit_t& player) {
  logic::controller_services{}.update_player_actor(player);
}

std::shared_ptr<logic::ai_t> battle_unit_services_t::get_ai(unit::npc_unit_t& unit) {
  return logic::controller_services{}.get_ai(unit);
}

std::vector<horizontal_t<int>> battle_unit_services_t::planned_cells(const unit::npc_unit_t& unit) {
  return logic::controller_services{}.planned_cells(unit);
}

// The `logic::` prefix is needed: inside this class the bare name finds this method, which would
// call itself without end. The same holds for the valet's weight below.
std::int32_t battle_unit_services_t::decide_turn(unit::npc_unit_t& unit, const bool flag) {
  return logic::decide_turn(unit, flag);
}

double battle_unit_services_t::valet_action_weight(const unit::valet_unit_t& valet) {
  // The weight reads the valet's passives and controller; it changes neither.
  return logic::valet_action_weight(const_cast<unit::valet_unit_t&>(valet));
}

void battle_unit_services_t::push_hide_orders(unit::npc_unit_t& unit, logic::order_list_t& orders,
                                              logic::turn_context_t& context) {
  // Of the turn context only the viewer is passed on.
  logic::push_hide(unit, orders, context.viewer);
}

// `arg` other than 0: shown at once.
void battle_unit_services_t::push_show_orders(unit::npc_unit_t& unit, logic::order_list_t& orders,
                                              const std::int32_t arg, logic::turn_context_t& context) {
  // A negative `arg` counts as well: -1 and 2 both give true, only 0 gives false.
  logic::push_show(unit, orders, arg != 0, context.viewer);
}

void battle_unit_services_t::push_hide_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& suborders) {
  logic::push_hides(unit, suborders);
}

void battle_unit_services_t::push_show_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& suborders) {
  // The last argument is fixed at false, as this call takes no `arg` to choose it by.
  logic::push_show_so(unit, suborders, false);
}

void battle_unit_services_t::reseed_controller(unit::npc_unit_t& unit) {
  logic::controller_services{}.reseed_controller(unit);
}

// The caller owns the result, which holds a reference to `system` and not a copy, so the system
// must outlive it.
std::unique_ptr<unit_services_t> make_unit_services(system_t& system) {
  return std::make_unique<battle_unit_services_t>(system);
}

}  // namespace tovrane::battle::visit
