// The least form of the cockpit's later work: the operation guide's call, recorded.
#include "battle/hud/cockpit.h"

namespace tovrane::Interface {

void cockpit_t::open_operation_guide() { record_cockpit_call("open_operation_guide"); }

}  // namespace tovrane::Interface
