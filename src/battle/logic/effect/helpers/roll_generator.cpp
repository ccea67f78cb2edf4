/*
 * Gives a computer-controlled unit one lasting random generator, seeded and advanced on the first
 * request and then kept in its controller, so later calls continue the same sequence.
 */
#include "battle/logic/effect/helpers/roll_generator.h"

#include <memory>

#include "battle/logic/controllers/controllers.h"
#include "battle/unit/npc_unit.h"

namespace tovrane::battle::logic {

Xorshift::xorshift_t<64>& roll_generator_of(unit::npc_unit_t& unit) {
  ai_t& controller = get_ai(unit);
  if (!controller.roll_generator) {
    controller.roll_generator = std::make_unique<Xorshift::xorshift_t<64>>(unit.seeds);
    controller.roll_generator->discard(roll_generator_lead);
  }
  return *controller.roll_generator;
}

}  // namespace tovrane::battle::logic
