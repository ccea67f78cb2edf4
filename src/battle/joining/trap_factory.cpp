// Traps laid by effects join the floor as floor objects.
#include "battle/joining/trap_factory.h"

#include "battle/system/system.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::joining {

std::shared_ptr<unit::lower_t> system_trap_factory_t::create_trap(const info::unitinf_t& kind,
                                                                  const horizontal_t<int> cell, const std::int32_t value,
                                                                  const std::int32_t hidden_state,
                                                                  const std::shared_ptr<int>& token,
                                                                  const std::int32_t /*mode*/) {
  // The floor object's concealment is set by a state below 1; the effects' "hidden" is 1 and
  // "visible" -1, so the state is turned round here to keep a hidden trap concealed.
  const std::int32_t state = hidden_state == logic::trap_state_hidden    ? -1
                             : hidden_state == logic::trap_state_visible ? 1
                                                                         : 0;
  const system_t::joined_t joined = system_.add_floor_object(&kind, cell, value, state, token, true);
  return std::dynamic_pointer_cast<unit::lower_t>(joined.object);
}

}  // namespace tovrane::battle::joining
