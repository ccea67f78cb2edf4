// The cursor registry; no request exists yet, so nothing changes the cursor.
#include "core/services/cursor_registry.h"

namespace tovrane::core {

bool raise_scene(core_t& /*scene*/) { return false; }
void refresh_cursor() {}
void resolve_cursor_requests(const advancer::state_t& /*state*/) {}

}  // namespace tovrane::core
