// The input walk: every input node of a scene's input list, in priority order, with the
// pass's state naming the node being called.
#pragma once

#include "core/node/inputter.h"

namespace tovrane::inputter {

void walk_inputs(container_t& list, state_t& state);

}  // namespace tovrane::inputter
