// The markers' refresh and the floor's reveal switch.
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/rogue/rogue_map.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_radar.h"
#include "battle/system/system.h"

namespace tovrane::Interface {

// Every call refreshes each actor's marker, but the floor is touched only when bit 0 of the mode
// word differs from the value last applied. Repeated calls with an unchanged bit therefore cost no
// reveal, clear or map redraw.
void implement_t::refresh_markers(const bool keep_known) {
  for (const auto& [unit, actor] : actors) actor->marker_state.refresh(*this);
  const bool want = (mode & 1u) != 0;
  if (want == reveal_applied) return;
  reveal_applied = want;
  stratum::floor_t* const floor = system->floor.floor.get();
  if (floor == nullptr || floor->mapRef == nullptr) return;
  if (!want && !keep_known) {
    stratum::clear_revealed(*floor);
    floor->mapRef->RedrawOpenMap();
  } else {
    stratum::reveal_all(*floor);  // redraws the radar itself
  }
}

}  // namespace tovrane::Interface
