// The white screen flash: a white box over the whole logical screen that fades in, holds and
// fades out, then removes itself. It lives in the core's holder list from the moment it is made;
// `playScreenFlash` starts one and keeps no reference. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::widget {
class solid_box_t;
}

namespace tovrane::Interface {

// How fast the flash comes up: fade-in and hold of 0.1 and 0.3 s, 0.1 and 0.1 s, or none.
enum class ScreenFlashSpeed : std::int32_t { slow = 0, normal = 1, fast = 2 };

class white_t : public suicider::node_t, public advancer::node_t {
 public:
  static constexpr std::int32_t box_priority = 0x7FFFFFFC;

  // Shows the box and joins the core's advance and holder lists. A fade-out that is negative or
  // not a number counts as none.
  white_t(const std::weak_ptr<white_t>& self, core::core_t& core, ScreenFlashSpeed speed, double fade_out);
  // Running frames only; phases that end in a frame hand on to the next in the same frame.
  void advance(const advancer::state_t& frame) override;

  ScreenFlashSpeed speed;
  double fade_out;
  std::int32_t state = 0;  // 0 new, 1 fading in, 2 holding, 3 fading out, 4 done
  double elapsed = 0.0;
  double length = 0.0;  // seconds of the current phase
  std::shared_ptr<widget::solid_box_t> box;
};

// Makes a flash; the returned reference may be dropped.
std::shared_ptr<white_t> make_white(core::core_t& core, ScreenFlashSpeed speed, double fade_out);
// Starts a flash that lives on its own until it has faded out.
void playScreenFlash(core::core_t& core, ScreenFlashSpeed speed, double fade_out);

}  // namespace tovrane::Interface
