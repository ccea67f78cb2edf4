// The player's facing aids on the floor: the pointer's aim frame and cursor shape, the facing
// arrows while turn-in-place is held, and the attack-range marker while an enemy stands in front.
#include <limits>
#include <memory>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/overlays/grid_overlays.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "core/services/cursor_registry.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle {

namespace {

constexpr double kFrontMarkerDelay = 0.1;
constexpr std::int32_t kEnemyRelation = 8;
// As an unsigned D3DCOLOR this is 0xFFFFD680: alpha 255, red 255, green 214, blue 128.
constexpr D3DCOLOR kFrontMarkerColour = static_cast<D3DCOLOR>(-10624);
constexpr core::CSRTYPE kAimCursor = 3;
constexpr core::CSRTYPE kPlainCursor = 2;

}  // namespace

void main_t::update_pointer_overlay() {
  // Assumed until a direction is found below, so the early return also leaves it true.
  pointer_gives_no_direction = true;
  if (!turn_ready || !input_open || !aiming) {
    aim_handles.clear();
    return;
  }
  std::vector<std::shared_ptr<void const>> handles;
  if (stratum::floor_t* const floor = system->floor.floor.get()) handles.push_back(stratum::grid_enclosed_get(*floor, aim_rect));
  std::int32_t direction = -1;
  const std::shared_ptr<unit::unit_t> player = system->player();
  // Aiming at the player's own area keeps direction at -1, which gives the plain cursor and no
  // turn.
  if (player && aim_rect != player->area()) {
    const stratum::grid_fpoint from = stratum::grid_rect_center(player->area());
    const stratum::grid_fpoint to = stratum::grid_rect_center(aim_rect);
    direction = stratum::direction8_from_vector(to.x - from.x, to.y - from.y);
  }
  if (direction != -1) {
    // Turns the player just when the pointer has moved, so a resting pointer does not undo a turn
    // made by other means.
    if (pointer.x != last_pointer_pos[0] || pointer.y != last_pointer_pos[1]) turn_player(direction, true);
    pointer_gives_no_direction = false;
    handles.push_back(core::request_cursor(kAimCursor));
  } else {
    handles.push_back(core::request_cursor(kPlainCursor));
  }
  aim_handles.swap(handles);  // the previous frame's handles go only now
}

// Builds the overlay on the first call with the key held and keeps it afterwards. Later changes of
// facing or position need a call to refresh_facing_overlay.
void main_t::update_facing_overlay() {
  if (!turn_ready || !input_open || !turn_in_place_held) {
    facing_overlay.reset();
    return;
  }
  if (!facing_overlay) {
    // Must exist before the refresh, which returns at once without an overlay.
    facing_overlay = std::make_unique<facing_overlay_t>();
    refresh_facing_overlay();
  }
}

void main_t::refresh_facing_overlay() {
  if (!facing_overlay) return;
  stratum::floor_t* const floor = system->floor.floor.get();
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!floor || !player) return;
  facing_overlay->root = stratum::grid_lines(*floor);
  facing_overlay->direction = stratum::make_grid_dir(*floor, player->area(), player->dir);
  if (system->presentation) {
    system->presentation->show_overlay(facing_overlay->root);
    system->presentation->show_overlay(facing_overlay->direction);
  }
}

// The deadline holds the state: 0 is unarmed, a time is waiting, the largest double is settled.
// Armed at 5.0, it becomes 5.1; with an unchanged facing the marker is worked out on the first
// call after 5.1, and then again when the facing changes. Being busy returns it to unarmed.
void main_t::update_front_marker(front_marker_t& marker, const bool busy) {
  if (busy) {
    if (marker.deadline != 0.0) {
      marker.deadline = 0.0;
      marker.marker.reset();
    }
    return;
  }
  const double now = GetHighResolutionTime();
  if (marker.deadline == 0.0) {
    marker.deadline = now + kFrontMarkerDelay;
    // A sum of exactly 0 would read as unarmed, so the smallest positive value replaces it.
    if (marker.deadline == 0.0) marker.deadline = std::numeric_limits<double>::denorm_min();
    return;
  }
  const std::shared_ptr<unit::unit_t> player = system->player();
  // A new facing skips the rest of the delay; the same facing has to wait it out.
  if (!player || (player->dir == marker.facing && !(now > marker.deadline))) return;
  marker.facing = player->dir;
  // No clock time exceeds this, so later calls with the same facing stop at the test above.
  marker.deadline = std::numeric_limits<double>::max();
  stratum::floor_t* const floor = system->floor.floor.get();
  // With no enemy in front the old marker goes, but the state stays settled until the player turns
  // or a busy spell resets it.
  if (!system->logic || !floor || !system->logic->find_unit_in_relation(*player, player->dir, kEnemyRelation, false)) {
    marker.marker.reset();
    return;
  }
  const cell_list cells = system->logic->attack_range_cells(*player, player->dir, player->attack_kind86_entries());
  marker.marker = stratum::point_marks(*floor, cells, kFrontMarkerColour);
}

}  // namespace tovrane::battle
