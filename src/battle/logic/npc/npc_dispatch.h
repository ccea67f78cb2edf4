// The one entry through which the phase driver of the computer-controlled units gives a unit its
// turn step: it raises the battle's order sequence number (which groups the act orders of one
// step) and hands the unit to the enemy turn or the valet turn by its class. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/npc/valet_turn.h"
#include "battle/logic/records/act_orders.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// 0 when the unit did nothing (also for a computer-controlled unit that is neither an enemy nor a
// valet), positive when it acted (1 or 2), -1 when it moved. After an enemy step that did
// something, both step memories of its controller are released. `lead_pending` reaches only a
// valet.
std::int32_t run_npc_turn(act_orders_t& orders, std::shared_ptr<act::action_t>* action_out, unit::unit_t& unit,
                          unit::unit_t& player, const npc_turn_inputs_t& inputs);

}  // namespace tovrane::battle::logic
