// The screen-state orders: objects let go at a point of the chain, the scope, the markers, the
// alert, silence, loss and darkness overlays and the music after a time stop.
#include <utility>

#include "battle/act/orders/orders.h"
#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// The music mode that stops the time stop's music and plays the floor's again.
constexpr std::int32_t floor_music_mode = 2;

}  // namespace

// `work` leaves `objects` as it is, so playing the order does not change this answer.
bool discard_t::ready() const { return !objects.empty(); }

void discard_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // The callback clears this copy, not the order's list. An object held by the order alone goes
  // from one holder to two here and back to one at the clearing, so it lives until the order lets
  // go too.
  std::vector<std::shared_ptr<void>> copy = objects;
  last = after->push(Interface::make_clear_list_callback(*iface.impl, std::move(copy)));
}

void waited_discard_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // The base hangs its clearing on the wait and sets `last` to it. With a `wait` of 0.5 later
  // orders are held up for that half second as well; with 0 this plays like the base.
  discard_t::work(last, iface, after_delay(iface, after, wait));
}

void scope_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // The token is locked when the order is worked, not when the chain reaches the command; if its
  // owner is already gone, a null pointer is passed.
  after->push(iface.scope(size_level, token.lock(), immediate));
  last = after;
}

void marker_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  last = after->push(iface.update_marker(marker));
}

void marker_blind_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  last = after->push(Interface::make_marker_blind_callback(*iface.impl, blind));
}

void upd_marker_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  push_handle_t n = after;
  // Moving `n` on puts the refresh behind the mode change. Without `set_mode` it hangs straight on
  // `after`; either way `last` is the refresh.
  if (set_mode) n = n->push(iface.marker_mode(static_cast<std::uint32_t>(mode)));
  last = n->push(Interface::make_update_markers_callback(*iface.impl, flag));
}

void show_alert_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.alert(on));
  // Answering `after` instead of the pushed node lets the next serial order start beside the
  // overlay switch.
  last = after;
}

void show_anacoustic_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.anacoustic(on));
  last = after;
}

void restore_time_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(Interface::make_resume_music_callback(iface, floor_music_mode));
  last = after;
}

void show_loss_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.show_loss(on, false));
  last = after;
}

void show_dark_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // A level of 0 is pushed like any other, since that request is what withdraws the darkness of
  // `mode`.
  after->push(Interface::make_dark_callback(iface, level, mode));
  last = after;
}

}  // namespace tovrane::battle::act
