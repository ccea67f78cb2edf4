// The units' services as a battle's set-up installs them on `system_t::services`: each call
// handed to the battle logic's function named for it (the placement test, the controllers, the
// skill list's reach, the turn decision and the show-and-hide orders). The condition advances,
// the unit factories and the visual hand-over keep the bodies `unit_services_t` gives them.
#pragma once

#include <memory>

#include "battle/system/system.h"

namespace tovrane::battle::visit {

class battle_unit_services_t : public unit_services_t {
 public:
  explicit battle_unit_services_t(system_t& system) : system_(system) {}

  bool is_cell_placeable(std::int32_t master_id, std::int32_t size, std::int32_t x, std::int32_t z) override;
  unit_controllers_t make_unit_log(const value_node* pc, const value_node* ai) override;
  void write_pc(const logic::pc_t& pc, value_writer& array) override;
  void write_ai(const logic::ai_t& ai, value_writer& array) override;
  std::shared_ptr<logic::log_t> get_unit_log(unit::unit_t& unit) override;
  std::int32_t skill_list_summary(const unit::unit_t& unit, const unit::skill_slots_t& slots) override;
  void update_player_actor(unit::player_unit_t& player) override;
  std::shared_ptr<logic::ai_t> get_ai(unit::npc_unit_t& unit) override;
  std::vector<horizontal_t<int>> planned_cells(const unit::npc_unit_t& unit) override;
  std::int32_t decide_turn(unit::npc_unit_t& unit, bool flag) override;
  double valet_action_weight(const unit::valet_unit_t& valet) override;
  void push_hide_orders(unit::npc_unit_t& unit, logic::order_list_t& orders, logic::turn_context_t& context) override;
  void push_show_orders(unit::npc_unit_t& unit, logic::order_list_t& orders, std::int32_t arg,
                        logic::turn_context_t& context) override;
  void push_hide_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& suborders) override;
  void push_show_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& suborders) override;
  void reseed_controller(unit::npc_unit_t& unit) override;

 private:
  system_t& system_;
};

// The unit services a battle's set-up keeps and sets as `system_t::services`.
std::unique_ptr<unit_services_t> make_unit_services(system_t& system);

}  // namespace tovrane::battle::visit
