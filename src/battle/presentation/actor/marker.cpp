// The marker's refresh, its watcher, its reset and the actor's hide tokens and cell.
#include "battle/presentation/actor/marker.h"

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "core/node/pre_shared.h"
#include "data/state/tables/lazy.h"

namespace tovrane::Interface {
namespace {

// Drops expired tokens from the end, stopping at the first live one; whether one is left.
bool live_token_left(std::vector<std::weak_ptr<const void>>& tokens) {
  while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
  return !tokens.empty();
}

}  // namespace

bool& marker_blind() {
  static bool blind = false;
  return blind;
}

// Each kind listens to one bit of the mode word: mode 4 has only bit 2 set and shows kind 1, mode
// 2 shows kinds 7 to 12. Other kinds keep bit -1, which is tested before the shift.
bool mode_shows_marker(const std::uint32_t mode, const std::int32_t marker) {
  std::int32_t bit = -1;
  switch (marker) {
    case 1: bit = 2; break;
    case 2: bit = 5; break;
    case 3: bit = 4; break;
    case 4: bit = 3; break;
    case 5:
    case 6: bit = 6; break;
    default:
      if (marker >= 7 && marker <= 12) bit = 1;
      break;
  }
  return bit >= 0 && (mode >> bit & 1u) != 0;
}

// The order of the tests sets the precedence: kind 0 never shows, kind 13 and registered markers
// show regardless of tokens and mode, then selection counts, and the mode word comes last.
void marker_t::refresh(implement_t& facade) {
  if (marker == 0) {
    shown = false;
    return;
  }
  if (marker == 13 || registered) {
    shown = true;
    return;
  }
  if (selected) {
    if (!marker_blind() && !live_token_left(hide_tokens)) {
      shown = true;
      // Kinds 7 to 12 are not registered, so their selection and tokens are weighed again at every
      // refresh.
      if (marker >= 1 && marker <= 6) {
        registered = true;
        data::lazy_change(facade.markers).insert(static_cast<std::int32_t>(unit));
      }
      return;
    }
    // Hidden for now: a watcher reveals the marker once the tokens are gone.
    if (!actor.expired() && watcher.expired()) {
      const std::shared_ptr<watcher_t> made = pre_shared::make<watcher_t>(actor, this, &facade);
      watcher = made;
      if (facade.core != nullptr) adopt_self_ending(*facade.core, made);
    }
  }
  // A selected marker that is hidden for now arrives here too, so the mode word can still show it
  // while its watcher waits.
  shown = facade.mode != 0 && mode_shows_marker(facade.mode, marker);
}

void marker_t::watcher_t::advance(const advancer::state_t& /*state*/) {
  const std::shared_ptr<actor_t> held = actor.lock();
  // A marker whose facade has gone is never refreshed again.
  if (!held || held->owner.expired()) {
    suicide();
    return;
  }
  if (live_token_left(marker->hide_tokens)) return;
  bool& blind = marker_blind();
  // The switch is cleared for this one refresh and then put back, since all markers share it. The
  // watcher ends only afterwards.
  const bool saved = blind;
  blind = false;
  marker->refresh(*facade);
  blind = saved;
  suicide();
}

void marker_t::reset(implement_t& facade) {
  shown = false;
  if (marker == 13) {
    registered = true;
    // Kind 13 is hidden only until the next refresh, which shows it again.
    return;
  }
  if (!registered) return;
  registered = false;
  data::lazy_change(facade.markers).erase(static_cast<std::int32_t>(unit));
}

void marker_t::set_cell(const std::int32_t x, const std::int32_t y) {
  if (x == cell_x && y == cell_y) return;
  cell_x = x;
  cell_y = y;
  grid_index = stratum::grid_index_xy(x, y);
}

void actor_t::hide_marker(const std::weak_ptr<const void>& token) {
  if (token.expired()) return;
  live_token_left(marker_state.hide_tokens);
  marker_state.hide_tokens.push_back(token);
  // A registered marker or one of kind 13 stays shown despite the new token, because refresh()
  // tests for those first.
  if (facade != nullptr) marker_state.refresh(*facade);
}

void actor_t::set_cell(const std::int32_t x, const std::int32_t y) { marker_state.set_cell(x, y); }

}  // namespace tovrane::Interface
