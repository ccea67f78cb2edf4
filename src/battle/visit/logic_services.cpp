// The battle logic's services: each call handed to the battle logic's function for it.
#include "battle/visit/logic_services.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "battle/bridge/item_rules.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/items/item_marking.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/npc/npc_phase.h"
#include "battle/logic/npc/phase_step_table.h"
#include "battle/logic/npc/player_steps.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/resolver/action_services.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/targets/target_queries.h"
#include "battle/logic/resolver/turn_routines.h"
#include "battle/system/system.h"
#include "battle/turn/pick_up_report.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::visit {

target_evaluation_t battle_logic_services_t::evaluate_targets(unit::unit_t& unit, const target_query_t& query) {
  return logic::answer_target_query(unit, query);
}

target_evaluation_t battle_logic_services_t::evaluate_throw_reach(unit::unit_t& unit, const std::int32_t facing,
                                                                  const info::skillinf_t* effect) {
  return logic::answer_throw_reach(unit, facing, effect);
}

bool battle_logic_services_t::is_in_view(unit::unit_t& unit, const std::int32_t room, const std::int32_t sight_value,
                                         const bool sight_flag, const unit::unit_t& target) {
  return logic::answer_is_in_view(unit, room, sight_value, sight_flag, target);
}

// The overlay's extra cells have no battle logic function: none, as the bridge answers without a
// player.
bool battle_logic_services_t::extra_cells_of_skill(const info::skillinf_t&, cell_set&) { return false; }

bool battle_logic_services_t::passive_query_test(unit::unit_t& unit) { return logic::can_move(unit); }

// Asks the same function as incapacity_code, so the two cannot disagree about an unchanged unit:
// code 0 gives true here, and a nonzero code such as 3 gives false.
bool battle_logic_services_t::passive_query_lambda(unit::unit_t& unit) { return logic::action_block_code(unit) == 0; }

bool battle_logic_services_t::player_is_flagged(unit::unit_t& player) {
  // The parameter is a plain unit, so its real type is checked first. The pointer form of
  // dynamic_cast gives null for a unit of another kind, which then answers false without reaching
  // the battle logic.
  auto* const controlled = dynamic_cast<unit::player_unit_t*>(&player);
  return controlled != nullptr && logic::player_is_flagged(*controlled);
}

std::int32_t battle_logic_services_t::incapacity_code(unit::unit_t& unit) { return logic::action_block_code(unit); }

// The system comes from the unit itself and not from this object's system_.
void battle_logic_services_t::reset_turn_tracking(unit::unit_t& unit) { logic::reset_turn_tracking(unit.system, &unit); }

logic::resolution_t battle_logic_services_t::resolve_action_now(unit::unit_t& unit, logic::action_context_t& context) {
  // The logic:: prefix is needed. Inside this member the bare name would find the member itself,
  // which takes the same arguments, and the call would recurse without end. The other forwards
  // that share their target's name depend on their prefix in the same way.
  return logic::resolve_action_now(unit, context);
}

logic::act_orders_t battle_logic_services_t::resolve_queued_action_now(unit::unit_t& unit,
                                                                       logic::action_context_t& context) {
  return logic::resolve_queued_action_now(unit, context);
}

// The player's request as a turn step: the action, then the computer-controlled units' turns.
logic::act_orders_t battle_logic_services_t::action_order_step(unit::unit_t& unit, logic::action_context_t& context) {
  logic::act_orders_t orders;
  // The flag is worked out before the step is made, and is false for a unit that is not a
  // player_unit_t. Only entries is filled; the rest of orders stays as it was constructed.
  orders.entries = logic::make_order_step(unit, player_is_flagged(unit), context);
  return orders;
}

std::int32_t battle_logic_services_t::walk_step_direction(unit::unit_t& unit, const std::int32_t direction) {
  // NaN stands in for a real number in the third argument. It compares unequal to every value,
  // itself included, so a receiver has to test for it with std::isnan and not with ==.
  return logic::slide_step(unit, direction, std::numeric_limits<float>::quiet_NaN());
}

std::shared_ptr<unit::unit_t> battle_logic_services_t::find_unit_in_relation(unit::unit_t& unit,
                                                                              const std::int32_t direction,
                                                                              const std::int32_t relation,
                                                                              const bool flag) {
  return logic::find_unit_in_relation(unit, direction, relation, flag);
}

cell_list battle_logic_services_t::attack_range_cells(unit::unit_t& unit, const std::int32_t facing,
                                                      const data::passive_counts_t& kind86) {
  return logic::answer_attack_range_cells(unit, facing, kind86);
}

logic::act_orders_t battle_logic_services_t::turn_start_orders() {
  logic::act_orders_t orders;
  orders.entries = logic::turn_cycle_start(system_);
  return orders;
}

bool battle_logic_services_t::pick_up_and_report(logic::act_orders_t& orders, unit::unit_t& player) {
  return battle::pick_up_and_report(orders, player);
}

// The floor object's effect on the battle's player.
logic_services_t::lower_resolution_t battle_logic_services_t::resolve_lower_action(unit::lower_t& object,
                                                                                  const info::unitinf_t& record,
                                                                                  const info::skillinf_t& skill,
                                                                                  const bool fired) {
  lower_resolution_t resolved;
  // The local shared_ptr keeps the player alive until the action has run, even if the system lets
  // go of it meanwhile.
  const std::shared_ptr<unit::unit_t> player = system_.player();
  // Without a player nothing is run, and the caller gets the result as it was constructed, with no
  // orders added.
  if (!player) return resolved;
  // The orders are written straight into the result while the return value becomes its code, so
  // the caller receives both together. The object is passed on by its id only.
  resolved.code = logic::run_trap_action(resolved.orders.entries, *player, object.id, &record, skill, fired);
  return resolved;
}

// The controller's alternation word, as the turn's advance left it.
std::int32_t battle_logic_services_t::controller_counter(unit::unit_t& unit) {
  return logic::get_unit_log(unit).alternate_turn;
}

void battle_logic_services_t::clear_controller_counter(unit::unit_t& unit) {
  // Writes the field that controller_counter reads, so the counter reads 0 until something sets it
  // again.
  logic::get_unit_log(unit).alternate_turn = 0;
}

bool battle_logic_services_t::devil_skill_usable(unit::unit_t& unit, const info::skillinf_t& skill) {
  return logic::devil_skill_usable(unit, skill);
}

bool battle_logic_services_t::skill_usable_now(unit::unit_t& unit, const info::skillinf_t& skill) {
  return logic::skill_usable_now(unit, skill);
}

bool battle_logic_services_t::has_passive25(unit::unit_t& unit) { return logic::no_blocking_kind25(unit); }

// The smallest gap between the area and one of the cells; no cells lie infinitely far.
std::int32_t battle_logic_services_t::rect_gap_test(const h_rect_t<int>& area, const cell_list& cells) {
  // Starting from the largest value lets the first cell's gap replace it. An empty list returns
  // 2147483647, so a caller should compare the result and not add to it, which would overflow.
  std::int32_t gap = std::numeric_limits<std::int32_t>::max();
  for (const horizontal_t<int>& cell : cells) {
    // Each cell is measured as a rectangle one wide and one high: cell (3, 5) goes in as {3, 5, 4,
    // 6}.
    gap = std::min(gap, logic::rect_gap_distance(area, {cell.x, cell.y, cell.x + 1, cell.y + 1}));
  }
  return gap;
}

// A cell that takes a floor object of the item's kind; an item without a master record finds none.
logic_services_t::free_cell_t battle_logic_services_t::find_free_cell_ring(const horizontal_t<int>& position,
                                                                          const std::int32_t facing,
                                                                          const data::item_t& item) {
  // The query below reads the master record, so a null one has to leave first. The caller gets its
  // own position back, marked as not found.
  if (item.info == nullptr) return {position, false};
  logic::placement_query_t query;
  query.mode = item.info->type();
  query.master_id = item.info->id();
  // The size is never below 1: a field value of 0 or -2 becomes 1, while 3 stays 3.
  query.size = std::max(1, item.info->field<std::int32_t>(16));
  query.battle = &system_;
  const logic::found_cell_t found = logic::find_free_cell_ring(position, facing, query);
  // The coordinates are copied even when the search fails, so the flag must be checked before they
  // are used.
  return {{found.x, found.y}, found.found};
}

void battle_logic_services_t::push_turn_orders(unit::unit_t&) {}

// Each floor item made known has its actor made again, so that its label names the item.
void battle_logic_services_t::identify_floor_items_of_id(const std::function<bool(const data::item_t&)>& accepts) {
  // Calling an empty std::function would throw, so a missing test means that no item is marked.
  if (!accepts) return;
  system_t& system = system_;
  logic::mark_floor_and_carried_items(
      system,
      [&system](unit::litem_t& floor_item, data::item_t&) {
        // The lists may be absent; then there is no actor to discard and the marking carries on.
        if (system.lists != nullptr) system.lists->discard_actor(floor_item);
      },
      accepts);
}

std::shared_ptr<void const> battle_logic_services_t::register_meddling_cells(std::deque<horizontal_t<int>> cells) {
  return logic::register_meddling_cells(cells);
}

std::function<void(logic::owned_suborders_t&)> battle_logic_services_t::item_use_hook(
    const std::int32_t mode, std::vector<data::item_t> targets) {
  // The targets are taken by value and moved on, which saves a second copy of the vector. The
  // caller gets back a function to run later on the suborders.
  return item_act_hook(mode, std::move(targets));
}

logic::action_context_t battle_logic_services_t::make_item_use_record(std::shared_ptr<unit::litem_t> floor_item,
                                                                      const info::skillinf_t& command,
                                                                      const info::skillinf_t& effect) {
  return logic::make_item_use_record(floor_item, command, effect);
}

battle_logic_services_t::~battle_logic_services_t() {
  // The step table is shared by the whole program, so the saved one is put back when this object
  // goes. If nothing was installed, the table is left alone. When several of these objects have
  // installed steps, they must be destroyed in reverse order, or an earlier table is overwritten
  // by a later one's saved copy.
  if (replaced_steps_) logic::phase_steps() = std::move(*replaced_steps_);
}

void battle_logic_services_t::install_phase_steps() {
  // The table has to be saved before the install below changes it. Only the first call saves; a
  // second would otherwise keep the installed steps as the ones to restore.
  if (!replaced_steps_) replaced_steps_ = logic::phase_steps();
  logic::install_phase_steps();
}

// The services work on the given system throughout, so it must outlive them. The caller owns the
// result and should keep it for as long as the installed steps are needed.
std::unique_ptr<logic_services_t> make_logic_services(system_t& system) {
  // The turn-end steps the phase hands its moves to come with the logic they belong to.
  auto services = std::make_unique<battle_logic_services_t>(system);
  services->install_phase_steps();
  return services;
}

}  // namespace tovrane::battle::visit
