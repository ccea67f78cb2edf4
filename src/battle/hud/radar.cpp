// The stand-in radar's mode and ping counters.
#include "battle/hud/radar.h"

#include <string>

#include "battle/hud/cockpit.h"

namespace tovrane::Interface {

void radar_t::rebuild(const std::int32_t mode) {
  mode_ = mode;
  record_cockpit_call("radar rebuild " + std::to_string(mode));
}

void radar_t::clear_pings(const std::int32_t kind) {
  if (kind < 0 || kind >= kind_count) return;
  ping_counters[static_cast<std::size_t>(kind)] = 0;
}

}  // namespace tovrane::Interface
