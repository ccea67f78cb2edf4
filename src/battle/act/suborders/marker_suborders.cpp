// The marker and radar suborders: markers selected, blinded, reset and refreshed, the marker mode
// word and the radar's touched cells at their moments of the action.
#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/timing.h"
#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// The largest time below `moment`: a wait node of its own that ends no later than the moment's.
double just_before(const double moment) { return std::nextafter(moment, 0.0); }

// How long before moment 3 a marker is hidden.
constexpr double marker_hide_lead = 0.1;

}  // namespace

void marker_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, early ? timing.moment3 : timing.moment4)->push(iface.update_marker(marker));
}

void marker_blind_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment4)->push(Interface::make_marker_blind_callback(*iface.impl, blind));
}

void reset_marker_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  Interface::node_handle_t at = ctx.wait(ctx.a, timing.moment3);
  if (set_mode) at = at->push(iface.marker_mode(static_cast<std::uint32_t>(mode)));
  at->push(iface.reset_markers(units));
}

void update_marker_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  Interface::node_handle_t at = std::isnan(delay) ? ctx.wait(ctx.a, timing.moment3)
                                                  : ctx.wait(ctx.a, timing.moment7)->push(iface.wait_time(delay));
  if (set_mode) at = at->push(iface.marker_mode(static_cast<std::uint32_t>(mode)));
  at->push(Interface::make_update_markers_callback(*iface.impl, refresh));
}

void update_detect_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, just_before(timing.moment3))->push(iface.marker_mode(static_cast<std::uint32_t>(mode)));
}

void touch_ladar_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  std::vector<std::int32_t> touched(cells.begin(), cells.end());
  ctx.wait(ctx.a, just_before(timing.moment5))->push(Interface::make_touch_radar_callback(iface, std::move(touched)));
}

void hide_marker_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, std::max(0.0, timing.moment3 - marker_hide_lead))
      ->push(Interface::make_hide_marker_callback(*iface.impl, unit, owner.lock()));
}

}  // namespace tovrane::battle::act
