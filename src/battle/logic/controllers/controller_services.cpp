// The unit services' controller calls, answered by the controllers' own routines.
#include "battle/logic/controllers/controller_services.h"

#include "battle/logic/controllers/controller_store.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/unit/npc_unit.h"

namespace tovrane::battle::logic {

// Hands each controller call to a free routine in `logic` and holds no state, so a temporary
// object serves as well as a kept one. The `logic::` prefix keeps a call from finding its own
// method again.
unit_controllers_t controller_services::make_unit_log(const value_node* pc, const value_node* ai) const {
  return logic::make_unit_log(pc, ai);
}

void controller_services::write_pc(const pc_t& pc, value_writer& array) const { logic::write_pc(pc, array); }

void controller_services::write_ai(const ai_t& ai, value_writer& array) const { logic::write_ai(ai, array); }

std::shared_ptr<log_t> controller_services::get_unit_log(unit::unit_t& unit) const { return shared_unit_log(unit); }

std::shared_ptr<ai_t> controller_services::get_ai(unit::npc_unit_t& unit) const {
  logic::get_ai(unit);
  // Read only after the call above, so a controller it sets is the one returned.
  return unit.ai;
}

void controller_services::reseed_controller(unit::npc_unit_t& unit) const { logic::reseed_controller(unit); }

}  // namespace tovrane::battle::logic
