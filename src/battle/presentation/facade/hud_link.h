// What the presentation asks of the battle HUD's cockpit. The HUD sits above the presentation and
// defines these functions (battle/hud/cockpit.cpp), so the presentation makes and tells its
// cockpit without including the HUD. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "battle/gameid.h"

namespace tovrane::Interface {

class cockpit_t;
class implement_t;

// The cockpit of a new implementation object, owned by the shared pointer it answers.
std::shared_ptr<cockpit_t> make_cockpit(implement_t& owner);
// The panel of a unit whose actor was erased leaves the ally column (not at once).
void remove_unit_panel(cockpit_t& cockpit, gameid::UNIT_ID unit);
// The radar's display mode, none while the cockpit has no radar; a rebuild of the radar in
// another mode (nothing without radar).
std::optional<std::int32_t> radar_mode(const cockpit_t& cockpit);
void switch_radar_mode(cockpit_t& cockpit, std::int32_t mode);

}  // namespace tovrane::Interface
