// The HUD loss: its token, its ratio on the cockpit's panels and the cockpit's ways to it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "battle/hud/cockpit.h"
#include "battle/hud/darkness.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"

namespace tovrane::Interface {
namespace {

constexpr double loss_rate = 2.0;  // a change takes half a second

// The panel takes the ratio; only a changed panel applies it again.
template <class Panel>
void take_loss_ratio(Panel* const panel, const double ratio) {
  // The exact comparison makes a repeated ratio free, and the null test covers a panel that was
  // not made or a weak pointer that has expired.
  if (panel == nullptr || panel->opacity == ratio) return;
  panel->opacity = ratio;
  panel->update_loss();
}

}  // namespace

loss_t::loss_t(const std::weak_ptr<loss_t>& self, core::core_t& core, std::weak_ptr<cockpit_t> cockpit)
    : advancer::node_t(0), cockpit(std::move(cockpit)) {
  const std::shared_ptr<loss_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
}

// The token is also the on/off switch: while it is held advance lowers the ratio towards 0, and
// without it advance raises the ratio to 1 and ends the loss.
void loss_t::set(const bool show, const bool immediate) {
  if (!show) {
    token.reset();
  } else if (!token) {
    token = std::make_shared<const int>(0);
    // Reached only when a new token is made, so a second set(true) does not suppress the footers
    // again.
    if (const std::shared_ptr<cockpit_t> owner = cockpit.lock()) suppress_footers(*owner->owner, token);
  }
  // Stops just short of 0 and 1, because advance ignores a ratio that has already arrived. With
  // exactly 1.0 an immediate hide would never reach suicide(); from just below it, the next
  // running step does.
  if (immediate) ratio = show ? std::numeric_limits<double>::denorm_min() : std::nextafter(1.0, 0.0);
  update_panels();
}

void loss_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (token) {
    if (ratio > 0.0) {
      // With a delta of 0.1 a ratio of 1.0 becomes 0.8; the clamp keeps a long frame from going
      // below 0.
      ratio = std::max(0.0, ratio - loss_rate * state.delta);
      update_panels();
    }
    return;
  }
  if (ratio >= 1.0) return;
  ratio += loss_rate * state.delta;
  const bool ended = ratio >= 1.0;
  if (ended) ratio = 1.0;
  update_panels();
  if (ended) suicide();  // may destroy this loss
}

void loss_t::update_panels() {
  const std::shared_ptr<cockpit_t> owner = cockpit.lock();
  if (!owner) return;
  take_loss_ratio(owner->pc_drawer.get(), ratio);
  take_loss_ratio(owner->mp_drawer.get(), ratio);
  take_loss_ratio(owner->tp_drawer.get(), ratio);
  take_loss_ratio(owner->dp_drawer.lock().get(), ratio);
  for (const auto& [unit, panel] : owner->valets) take_loss_ratio(panel.lock().get(), ratio);
}

void cockpit_t::show_loss(const bool on, const bool immediate) {
  record_cockpit_call(std::string(on ? "show_loss 1" : "show_loss 0") + (immediate ? " 1" : " 0"));
  std::shared_ptr<loss_t> current = loss.lock();
  if (current && current->holder_list() == nullptr) current.reset();  // it has ended
  if (!current) {
    // Hiding without a live loss must not create one.
    if (!on) return;
    current = pre_shared::make<loss_t>(*core, weak_from_this());
    loss = current;
  }
  current->set(on, immediate);
}

// Without a live loss the ratio is 1.0, the value a finished loss also ends on.
double cockpit_t::loss_ratio() const {
  const std::shared_ptr<loss_t> current = loss.lock();
  return current && current->holder_list() != nullptr ? current->ratio : 1.0;
}

}  // namespace tovrane::Interface
