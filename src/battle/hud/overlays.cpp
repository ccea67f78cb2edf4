// The pulsing warnings (alert and silence), the miasma veil and the cockpit's ways to them.
#include "battle/hud/overlays.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/hud/cockpit.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "core/sound/sound_player.h"
#include "data/config/bt_config.h"
#include "device/sound/direct_sound.h"
#include "device/sound/sound_fade_out.h"
#include "gui/widget/image_box.h"
#include "tlib/rounding.h"

namespace tovrane::Interface {
namespace {

// One full pulse of a kept overlay lasts 0.75 + 0.5 + 1.5 + 1.5 = 4.25 seconds.
constexpr double pulse_fade_in = 0.75, pulse_hold = 0.5, pulse_fade_out = 1.5, pulse_pause = 1.5;
constexpr double alert_first_sound_delay = 0.1, alert_first_alarm_delay = 2.0, alert_alarm_period = 12.0;
constexpr std::int32_t miasma_levels_entry = 53, miasma_first_opacity_entry = 55;

// A picture over the whole logical screen, centred, hidden, in the core's draw list.
std::shared_ptr<widget::image_box_t> overlay_screen_picture(core::core_t& core, const std::int32_t image,
                                                     const draw::priority_id priority) {
  auto picture = std::make_shared<widget::image_box_t>(image, D3DXVECTOR2(640.0f, 360.0f), 0.0, 1.0f);
  picture->set_priority(1.0f, priority);
  core.draw_list().add(picture);
  return picture;
}

// The vector owns one reference to each sound; clearing it afterwards keeps a second call from
// releasing them twice.
void release_alarm_sounds(std::vector<DSSound*>& sounds) {
  for (DSSound* const sound : sounds) sound->Release();
  sounds.clear();
}

// The cockpit's overlay of a kind: the live one that still has an owner, else a new one.
template <class Overlay>
std::shared_ptr<Overlay> take_pulsing_overlay(std::weak_ptr<Overlay>& held, core::core_t& core) {
  std::shared_ptr<Overlay> overlay = held.lock();
  // A pointer that still locks is not enough: an overlay that has ended can be held elsewhere for
  // a moment, and its missing holder list shows that.
  if (!overlay || overlay->holder_list() == nullptr) {
    overlay = pre_shared::make<Overlay>(core);
    held = overlay;
  }
  return overlay;
}

// On: the overlay is kept and started unless it is kept already. Off: a live one is let go.
template <class Overlay>
void show_pulsing(std::weak_ptr<Overlay>& held, core::core_t& core, const bool on) {
  if (on) {
    // Switching on during a fade out takes the same overlay again: its pulse goes on from where it
    // is, while start() sets its sounds going anew.
    const std::shared_ptr<Overlay> overlay = take_pulsing_overlay(held, core);
    if (overlay->keep) return;  // neither its sounds nor its pulse start again
    overlay->keep = true;
    overlay->start();
    return;
  }
  const std::shared_ptr<Overlay> overlay = held.lock();
  if (!overlay || overlay->holder_list() == nullptr) return;
  // The picture does not vanish here; pulse() sees the cleared flag, finishes the fade and then
  // ends the overlay.
  overlay->keep = false;
  overlay->stop();
}

}  // namespace

override_image_t::override_image_t(core::core_t& core, const std::int32_t image, const draw::priority_id priority)
    : advancer::node_t(0), picture(overlay_screen_picture(core, image, priority)) {}

override_image_t::~override_image_t() = default;

// Called from the derived constructors, which receive the self pointer that the base constructor
// does not get.
void override_image_t::join(core::core_t& core, const std::shared_ptr<override_image_t>& self) {
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(self));
  suicider::adopt(core.holder_list(), self);
}

void override_image_t::advance(const advancer::state_t& frame) { pulse(frame); }

// Runs the cycle of rise (0), hold (1), fall (2) and pause (3). False means the overlay has ended
// itself and may be destroyed, so the caller must return without touching a member.
bool override_image_t::pulse(const advancer::state_t& frame) {
  if (!frame.running) return true;
  elapsed += frame.delta;
  switch (state) {
    case 0:
      // After 0.3 seconds alpha is 0.3 / 0.75 = 0.4.
      alpha = elapsed / pulse_fade_in;
      if (elapsed >= pulse_fade_in) {
        alpha = 1.0;
        // The time beyond the phase's end is dropped, so even a very long frame moves on by one
        // phase only.
        elapsed = 0.0;
        state = 1;
      }
      picture->set_alpha(alpha);
      break;
    case 1:
      // Letting go cuts the hold short but not the rise, so the picture always fades from full
      // alpha and does not jump.
      if (!keep || elapsed >= pulse_hold) {
        elapsed = 0.0;
        state = 2;
      }
      break;
    case 2:
      alpha = 1.0 - elapsed / pulse_fade_out;
      if (elapsed >= pulse_fade_out) {
        alpha = 0.0;
        elapsed = 0.0;
        state = 3;
      }
      picture->set_alpha(alpha);
      break;
    default:
      // The picture is already at alpha 0 in the pause, so ending here is not seen.
      if (!keep) {
        suicide();  // may destroy this overlay
        return false;
      }
      if (elapsed >= pulse_pause) {
        elapsed = 0.0;
        state = 0;
      }
      break;
  }
  return true;
}

alert_t::alert_t(const std::weak_ptr<alert_t>& self, core::core_t& core)
    : override_image_t(core, alert_image, alert_priority) {
  join(core, self.lock());
}

alert_t::~alert_t() {
  keep = false;
  // An exception that left a destructor would end the program, so a failed hand-over is caught
  // here.
  try {
    sound_fade_defer(alarms);
  } catch (...) {  // no room in the fade-out list: the alarms stop at once
    release_alarm_sounds(alarms);
  }
}

void alert_t::start() {
  first_sound = alert_first_sound_delay;
  next_alarm = alert_first_alarm_delay;
}

void alert_t::stop() { sound_fade_defer(alarms); }

void alert_t::advance(const advancer::state_t& frame) {
  // The pulse comes first and its false result must end the call, since the timers below belong to
  // an overlay that may be gone.
  if (!pulse(frame) || !frame.running) return;
  first_sound -= frame.delta;
  next_alarm -= frame.delta;
  if (first_sound <= 0.0) {
    // Makes the sound play once: the countdown cannot get down from this value in practice, and
    // only start() sets it again.
    first_sound = std::numeric_limits<double>::max();
    sound::play(u"ef026", 1.0f, 0.0f);
  }
  // While the alert is kept, the alarm sounds about 2, 14 and 26 seconds after start().
  if (next_alarm <= 0.0 && keep) {
    next_alarm = alert_alarm_period;
    std::vector<DSSound*> sounding;
    sound::play(u"sc700", 1.0f, 0.0f, &sounding);
    // The new alarm is already playing when the references to the previous one are released and
    // replaced.
    release_alarm_sounds(alarms);
    alarms = std::move(sounding);
  }
}

anacoustic_t::anacoustic_t(const std::weak_ptr<anacoustic_t>& self, core::core_t& core)
    : override_image_t(core, anacoustic_image, anacoustic_priority), core_(&core) {
  join(core, self.lock());
}

void anacoustic_t::start() {
  // A mute already held is kept, so repeated starts do not acquire a second one.
  if (!mute) mute = sound_mute_t::acquire(*core_);
}

// The sound mute goes at once, while the picture still completes its fade.
void anacoustic_t::stop() { mute.reset(); }

std::int32_t miasma_target(const std::int32_t index) {
  const std::int32_t levels = btconfig_int(miasma_levels_entry, 0);
  const std::int64_t last = std::max<std::int64_t>(std::int64_t{levels} - 1, 0);
  // The unsigned conversion turns a negative index into a huge one, so it picks the last level, as
  // an index past the end does. With 4 levels, index 2 reads entry 55 + 3 * 2 = 61 and index -1
  // reads entry 64.
  const std::int64_t used = std::min<std::int64_t>(static_cast<std::uint32_t>(index), last);
  const std::int64_t entry = miasma_first_opacity_entry + 3 * used;
  if (entry > INT32_MAX) return 0;  // no such entry: opacity 0
  return saturate_to_int32(btconfig_double(static_cast<std::int32_t>(entry), 0.0) * 255.0);
}

miasma_t::miasma_t(const std::weak_ptr<miasma_t>& self, core::core_t& core)
    : advancer::node_t(0), picture(overlay_screen_picture(core, miasma_image, miasma_priority)) {
  const std::shared_ptr<miasma_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
}

void miasma_t::set_level(const std::int32_t index, const bool immediate) {
  opacity.set(miasma_target(index), immediate);
  // Wakes advance, which otherwise does nothing once the picture has reached its target.
  updating = true;
  if (immediate) update_picture();
}

void miasma_t::advance(const advancer::state_t& state) {
  if (!state.running || !updating) return;
  opacity.step(state.delta);
  update_picture();
}

void miasma_t::update_picture() {
  const double shown = std::trunc(opacity.shown);
  picture->set_alpha(shown / 255.0);
  // Compares whole steps: on the way down to 100, a shown value of 100.6 already gives the final
  // picture, so updating stops there.
  updating = shown != static_cast<double>(opacity.target);
}

void cockpit_t::show_alert(const bool on) {
  record_cockpit_call(on ? "show_alert 1" : "show_alert 0");
  show_pulsing(alert, *core, on);
}

void cockpit_t::show_anacoustic(const bool on) {
  record_cockpit_call(on ? "show_anacoustic 1" : "show_anacoustic 0");
  show_pulsing(anacoustic, *core, on);
}

void cockpit_t::show_miasma(const std::int32_t level, const bool immediate) {
  record_cockpit_call("show_miasma " + std::to_string(level) + " " + (immediate ? "1" : "0"));
  std::shared_ptr<miasma_t> shown = miasma.lock();
  if (!shown) {
    shown = pre_shared::make<miasma_t>(*core);
    miasma = shown;
  }
  shown->set_level(level, immediate);
}

}  // namespace tovrane::Interface
