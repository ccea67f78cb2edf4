// The battle logic's services as a battle's set-up installs them on `system_t::logic`: each
// call of the data bridge and the turn operations answered by the battle logic's own function for
// it (the target queries, the restrictions, the meddling scopes and finders, the free-cell search,
// the item marking and the action resolver). Calls without a function of the logic answer as the
// bridge does without a player (listed in battle/system/README.md).
#pragma once

#include <memory>
#include <optional>

#include "battle/logic/phase/phase_steps.h"
#include "battle/system/services.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::visit {

class battle_logic_services_t : public logic_services_t {
 public:
  explicit battle_logic_services_t(system_t& system) : system_(system) {}
  // Puts back the phase's turn-end steps that `install_phase_steps` replaced.
  ~battle_logic_services_t() override;
  battle_logic_services_t(const battle_logic_services_t&) = delete;
  battle_logic_services_t& operator=(const battle_logic_services_t&) = delete;

  // Installs the phase's turn-end steps of the battle logic for the services' life; the
  // process-wide table holds what it held before again once the services go.
  void install_phase_steps();

  target_evaluation_t evaluate_targets(unit::unit_t& unit, const target_query_t& query) override;
  target_evaluation_t evaluate_throw_reach(unit::unit_t& unit, std::int32_t facing,
                                           const info::skillinf_t* effect) override;
  bool is_in_view(unit::unit_t& unit, std::int32_t room, std::int32_t sight_value, bool sight_flag,
                  const unit::unit_t& target) override;
  bool extra_cells_of_skill(const info::skillinf_t& skill, cell_set& out) override;

  bool passive_query_test(unit::unit_t& unit) override;
  bool passive_query_lambda(unit::unit_t& unit) override;
  bool player_is_flagged(unit::unit_t& player) override;
  std::int32_t incapacity_code(unit::unit_t& unit) override;
  void reset_turn_tracking(unit::unit_t& unit) override;
  logic::resolution_t resolve_action_now(unit::unit_t& unit, logic::action_context_t& context) override;
  logic::act_orders_t resolve_queued_action_now(unit::unit_t& unit, logic::action_context_t& context) override;
  logic::act_orders_t action_order_step(unit::unit_t& unit, logic::action_context_t& context) override;
  std::int32_t walk_step_direction(unit::unit_t& unit, std::int32_t direction) override;
  std::shared_ptr<unit::unit_t> find_unit_in_relation(unit::unit_t& unit, std::int32_t direction,
                                                       std::int32_t relation, bool flag) override;
  cell_list attack_range_cells(unit::unit_t& unit, std::int32_t facing, const data::passive_counts_t& kind86) override;

  logic::act_orders_t turn_start_orders() override;
  bool pick_up_and_report(logic::act_orders_t& orders, unit::unit_t& player) override;
  lower_resolution_t resolve_lower_action(unit::lower_t& object, const info::unitinf_t& record,
                                          const info::skillinf_t& skill, bool fired) override;
  std::int32_t controller_counter(unit::unit_t& unit) override;
  void clear_controller_counter(unit::unit_t& unit) override;

  bool devil_skill_usable(unit::unit_t& unit, const info::skillinf_t& skill) override;
  bool skill_usable_now(unit::unit_t& unit, const info::skillinf_t& skill) override;
  bool has_passive25(unit::unit_t& unit) override;
  std::int32_t rect_gap_test(const h_rect_t<int>& area, const cell_list& cells) override;
  free_cell_t find_free_cell_ring(const horizontal_t<int>& position, std::int32_t facing,
                                  const data::item_t& item) override;
  void push_turn_orders(unit::unit_t& unit) override;
  void identify_floor_items_of_id(const std::function<bool(const data::item_t&)>& accepts) override;
  std::shared_ptr<void const> register_meddling_cells(std::deque<horizontal_t<int>> cells) override;
  std::function<void(logic::owned_suborders_t&)> item_use_hook(std::int32_t mode,
                                                               std::vector<data::item_t> targets) override;
  logic::action_context_t make_item_use_record(std::shared_ptr<unit::litem_t> floor_item,
                                               const info::skillinf_t& command,
                                               const info::skillinf_t& effect) override;

 private:
  system_t& system_;
  std::optional<logic::phase_steps_t> replaced_steps_;
};

// The logic services the battle's set-up installs on the system (`system_t::logic`, not owned:
// the caller keeps the object while the system lives); the phase's turn-end steps are installed with them
// and put back when they go.
std::unique_ptr<logic_services_t> make_logic_services(system_t& system);

}  // namespace tovrane::battle::visit
