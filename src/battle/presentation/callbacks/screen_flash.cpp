// The white screen flash's phases.
#include "battle/presentation/callbacks/screen_flash.h"

#include <algorithm>

#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "gui/widget/boxes.h"

namespace tovrane::Interface {
namespace {

struct timing_t {
  double fade_in, hold;
};

// An unlisted speed has neither fade-in nor hold, so the flash starts at full white and goes
// straight to its fade-out.
timing_t timing_of(const ScreenFlashSpeed speed) {
  switch (speed) {
    case ScreenFlashSpeed::slow:
      return {0.1, 0.3};
    case ScreenFlashSpeed::normal:
      return {0.1, 0.1};
    default:
      return {0.0, 0.0};
  }
}

// elapsed / length within 0..1; `at_zero` for a phase without length.
double share(const double elapsed, const double length, const double at_zero) {
  if (length == 0.0) return at_zero;
  return std::clamp(elapsed / length, 0.0, 1.0);
}

}  // namespace

// The object must be created through `make_white`, because the constructor already locks `self` to
// register itself. A negative or NaN fade-out becomes 0, as the comparison fails for both.
white_t::white_t(const std::weak_ptr<white_t>& self, core::core_t& core, const ScreenFlashSpeed speed,
                 const double fade_out)
    : speed(speed), fade_out(fade_out > 0.0 ? fade_out : 0.0) {
  box = std::make_shared<widget::solid_box_t>(widget::rect_t{0.0f, 0.0f, 1280.0f, 720.0f}, 0xFFFFFFFFu, 1.0);
  box->set_priority(1.0f, box_priority);
  core.draw_list().add(box);
  const std::shared_ptr<white_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  // The holder list takes ownership, so the flash lives on after the caller drops its pointer,
  // until `suicide` ends it.
  suicider::adopt(core.holder_list(), me);
}

// Phases run fade-in, hold, fade-out, and each change restarts `elapsed` at 0, discarding any
// overshoot. At normal speed with frames of 0.05 s, alpha is 0, 0.5, then 1 on the third frame,
// and the fade-out begins on the fifth.
void white_t::advance(const advancer::state_t& frame) {
  if (!frame.running) return;
  elapsed += frame.delta;
  const timing_t times = timing_of(speed);
  switch (state) {
    case 0:
      state = 1;
      length = times.fade_in;
      // The first frame's delta is discarded, so a long frame before the start does not eat into
      // the fade-in.
      elapsed = 0.0;
      [[fallthrough]];
    case 1:
      box->set_alpha(share(elapsed, length, 1.0));
      // A phase of length 0 passes this test at once and falls through, so several phases can
      // finish in a single frame.
      if (!(length <= elapsed)) return;
      state = 2;
      length = times.hold;
      elapsed = 0.0;
      [[fallthrough]];
    case 2:
      if (!(length <= elapsed)) return;
      state = 3;
      length = fade_out;
      elapsed = 0.0;
      [[fallthrough]];
    case 3:
      // With no fade-out the share is 1, which sets alpha to 0 before the flash removes itself.
      box->set_alpha(1.0 - share(elapsed, length, 1.0));
      if (!(length <= elapsed)) return;
      state = 4;
      elapsed = 0.0;
      suicide();
      return;
    default:
      suicide();
      return;
  }
}

std::shared_ptr<white_t> make_white(core::core_t& core, const ScreenFlashSpeed speed, const double fade_out) {
  return pre_shared::make<white_t>(core, speed, fade_out);
}

void playScreenFlash(core::core_t& core, const ScreenFlashSpeed speed, const double fade_out) {
  // The returned pointer is dropped on purpose, as the core's lists carry the flash from here.
  make_white(core, speed, fade_out);
}

}  // namespace tovrane::Interface
