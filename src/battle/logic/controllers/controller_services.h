// The bodies of the unit services' controller calls. The battle system's services hand these
// calls to one `controller_services`; tests install it the same way.
#pragma once

#include <memory>
#include <vector>

#include "battle/logic/records/logic_types.h"
#include "battle/system/system.h"

namespace tovrane::battle::logic {

class controller_services {
 public:
  unit_controllers_t make_unit_log(const value_node* pc, const value_node* ai) const;
  void write_pc(const pc_t& pc, value_writer& array) const;
  void write_ai(const ai_t& ai, value_writer& array) const;
  std::shared_ptr<log_t> get_unit_log(unit::unit_t& unit) const;
  std::shared_ptr<ai_t> get_ai(unit::npc_unit_t& unit) const;
  void reseed_controller(unit::npc_unit_t& unit) const;

  // The unit hooks (unit_hooks.cpp). An object's visual state, when set, goes to its actor's
  // pending states; the player's controller's extra state goes first.
  void apply_visual_to_actor(unit::object_t& object) const;
  void update_player_actor(unit::player_unit_t& player) const;
  // The controller's planned cells in plan order; an index outside the grid gives
  // (0x80000000, 0x80000000).
  std::vector<horizontal_t<int>> planned_cells(const unit::npc_unit_t& unit) const;
};

}  // namespace tovrane::battle::logic
