// The mouse-cursor request registry shared by every scene: which scene was raised last and
// which cursor shape its objects ask for.
#pragma once

#include "core/node/advancer.h"

namespace tovrane::core {

class core_t;

// Moves the scene to the back of the registry (appending it when absent); true when present.
bool raise_scene(core_t& scene);
// Hides the cursor until the mouse moves when no request is left.
void refresh_cursor();
// Applies the requests once per pass of the scene on top.
void resolve_cursor_requests(const advancer::state_t& state);

}  // namespace tovrane::core
