// A unit's marker: its sign on the battle radar and the kind of its footer. A marker of kinds 1
// to 12 shows as the facade's mode word says, or, once the act playback has selected its unit
// and nothing hides it, for good: kinds 1 to 6 are then registered in the facade's marker set,
// which travels with the battle's backup. Kind 0 never shows, kind 13 always. The record also
// caches the actor's grid cell. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/gameid.h"
#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane::Interface {

class implement_t;
class actor_t;

// While set, a selected marker is revealed only by its watcher, once its hide tokens are gone;
// false at start.
bool& marker_blind();

struct marker_t {
  // Waits, once a frame, until the marker's hide tokens have all expired, then refreshes it as if
  // the blind switch were clear, and ends; ends too when its actor is gone. Owned by the core's
  // holder list.
  class watcher_t : public suicider::node_t, public advancer::node_t {
   public:
    watcher_t(const std::weak_ptr<actor_t>& actor, marker_t* marker, implement_t* facade)
        : advancer::node_t(0), actor(actor), marker(marker), facade(facade) {}
    void advance(const advancer::state_t& state) override;

    std::weak_ptr<actor_t> actor;
    marker_t* marker;  // inside `actor`: touched only while the actor is held
    implement_t* facade;
  };

  // Recomputes `shown`: a selected marker without hide tokens shows (kinds 1 to 6 registering
  // their unit), a hidden one gets a watcher, and an unselected one follows the mode word.
  void refresh(implement_t& facade);
  // Hides the marker and takes its unit out of the facade's marker set; kind 13 stays registered.
  void reset(implement_t& facade);
  // Stores the cell and its grid index (-1 outside the grid) when the cell changes.
  void set_cell(std::int32_t x, std::int32_t y);

  std::int32_t initial = 0;
  std::int32_t marker = 0;
  bool shown = false;
  bool selected = false;
  bool registered = false;
  std::vector<std::weak_ptr<const void>> hide_tokens;
  std::vector<std::weak_ptr<const void>> radar_hide;
  std::int32_t cell_x = std::numeric_limits<std::int32_t>::min();
  std::int32_t cell_y = std::numeric_limits<std::int32_t>::min();
  std::int32_t grid_index = -2;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::weak_ptr<actor_t> actor;
  std::weak_ptr<watcher_t> watcher;
};

// Whether the facade's mode word shows an unselected marker of this kind.
bool mode_shows_marker(std::uint32_t mode, std::int32_t marker);

}  // namespace tovrane::Interface
