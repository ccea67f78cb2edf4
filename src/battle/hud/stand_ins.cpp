// The least forms of the cockpit's later work: the scene darkness as the arbitration makes and
// releases it, and the overlays, pop-ups and loss calls, all recorded.
#include "battle/hud/stand_ins.h"

#include <sstream>
#include <string>

#include "battle/hud/cockpit.h"
#include "battle/presentation/facade/interface.h"
#include "core/scene/core.h"

namespace tovrane::Interface {
namespace {

// Turns the cockpit's overlay, pop-up and loss calls into short text lines for
// record_cockpit_call, with numbers, cells and flags written by three small helpers. Beyond that
// record only the darkness does any work: make_dark hands it to the holder list of the owner's
// core, and release clears its holding flag and takes it off its list. The two getters answer with
// fixed values.
std::string stand_in_number(const double value) {
  // The default stream format keeps six significant digits and drops trailing zeros, so 1.0 is
  // recorded as "1" and 0.1234567 as "0.123457".
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string stand_in_cell(const horizontal_t<int> cell) {
  return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

std::string stand_in_flag(const bool on) { return on ? "1" : "0"; }

}  // namespace

// The flag and the record come before the removal, because suicide() may free this object and no
// member may be touched after it. Without a holder list only those first two steps happen.
void dark_t::release() {
  holding = false;
  record_cockpit_call("darkness release " + stand_in_number(level));
  if (holder_list() != nullptr) suicide();  // may destroy this darkness
}

std::shared_ptr<dark_t> make_dark(implement_t& owner, const double level) {
  auto made = std::make_shared<dark_t>(level);
  suicider::adopt(owner.core->holder_list(), made);
  record_cockpit_call("darkness make " + stand_in_number(level));
  return made;
}

// The token is neither kept nor recorded; size level 2 shown at once gives "show_scope 2 1".
void cockpit_t::show_scope(const std::int32_t size_level, const std::shared_ptr<const void>& /*token*/,
                           const bool immediate) {
  record_cockpit_call("show_scope " + std::to_string(size_level) + " " + stand_in_flag(immediate));
}

void cockpit_t::show_alert(const bool on) { record_cockpit_call("show_alert " + stand_in_flag(on)); }

void cockpit_t::show_anacoustic(const bool on) { record_cockpit_call("show_anacoustic " + stand_in_flag(on)); }

void cockpit_t::show_miasma(const std::int32_t level, const bool immediate) {
  record_cockpit_call("show_miasma " + std::to_string(level) + " " + stand_in_flag(immediate));
}

void cockpit_t::show_loss(const bool on, const bool immediate) {
  record_cockpit_call("show_loss " + stand_in_flag(on) + " " + stand_in_flag(immediate));
}

// relocate_valets passes this to make_dp_drawer as the opacity, so a new DP gauge is made fully
// opaque.
double cockpit_t::loss_ratio() const { return 1.0; }

cockpit_t::dark_state_t cockpit_t::dark_state() const { return {}; }

// Item 5 at cell (3, 4) with style 1 is recorded as "pop_item 5 3,4 1".
void cockpit_t::pop_item(const std::int32_t item, const horizontal_t<int> cell, const std::int32_t style) {
  record_cockpit_call("pop_item " + std::to_string(item) + " " + stand_in_cell(cell) + " " + std::to_string(style));
}

void cockpit_t::pop_exclamation(const horizontal_t<int> position) {
  record_cockpit_call("pop_exclamation " + stand_in_cell(position));
}

void cockpit_t::pop_picture(const std::int32_t image, const horizontal_t<int> position) {
  record_cockpit_call("pop_picture " + std::to_string(image) + " " + stand_in_cell(position));
}

void cockpit_t::pop_actor(const std::int32_t actor_id, const horizontal_t<int> position) {
  record_cockpit_call("pop_actor " + std::to_string(actor_id) + " " + stand_in_cell(position));
}

}  // namespace tovrane::Interface
