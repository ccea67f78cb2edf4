// Two HUD effects that change other parts of the battle screen: the scene darkness, which lowers
// the 3D field's ambient colour and adds a light of negative colour in one of the scene's eight
// light slots, fading in and out; and the HUD loss, which fades the cockpit's status panels out,
// hides the HP gauges of the footers of markers 12 and 13 while its token lives, and gives the
// panels back when it ends. Both are self-removing nodes of the battle's scene core reached only
// through the cockpit. Time counts only on running frames. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/advancer.h"
#include "core/node/suicider.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

class implement_t;
class cockpit_t;

// The darkness: 0.75 s in, held while requested, 1.5 s out from its full target, then gone. Its
// effective level is its level times the presentation's darkness factor.
class dark_t final : public suicider::node_t, public advancer::node_t, public suicider::has_on_suicide {
 public:
  dark_t(const std::weak_ptr<dark_t>& self, implement_t& presentation, double level);

  // Clears the holding flag: it fades out and removes itself.
  void release();
  void advance(const advancer::state_t& state) override;
  // Its last application: level 0 (the slot given back, the base ambient restored).
  void on_suicide(bool owner_gone) override;
  // Puts the current level into the scene's light and ambient colour (while active).
  void apply();

  std::int32_t state = 0;  // 0 fade-in, 1 hold, 2 fade-out, 3 end
  bool holding = true;
  double target;
  double elapsed = 0.0;
  double level = 0.0;
  std::int32_t light_slot = -1;
  D3DLIGHT9 light{};
  bool active = true;
  implement_t* presentation;
};

std::shared_ptr<dark_t> make_dark(implement_t& presentation, double level);

// The scene's ambient colour darkened by `level`: each of red, green and blue times (1 - level),
// rounded and held in 0..255; alpha kept.
D3DCOLOR darkened_ambient(D3DCOLOR base, double level);

// The HUD loss: while its token lives the panels' opacity falls to 0 at 2 a second, afterwards
// it rises back to 1 and the loss removes itself.
class loss_t final : public advancer::node_t, public suicider::node_t {
 public:
  loss_t(const std::weak_ptr<loss_t>& self, core::core_t& core, std::weak_ptr<cockpit_t> cockpit);

  // Starts (a new token, the footers hidden) or ends the loss; `immediate` leaves the ratio one
  // representable step short of its end, which the next frame completes.
  void set(bool show, bool immediate);
  void advance(const advancer::state_t& state) override;
  // The ratio on every panel of the cockpit that still lives; a changed panel re-applies it.
  void update_panels();

  std::weak_ptr<cockpit_t> cockpit;
  double ratio = 1.0;  // 1 fully shown, 0 fully lost
  std::shared_ptr<const int> token;
};

}  // namespace tovrane::Interface
