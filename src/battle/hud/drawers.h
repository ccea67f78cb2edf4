// The drawer framework of the battle HUD: a drawer is a draw node of the battle's scene core
// that owns a handful of widgets and places them relative to one translation (its bone). A
// movable drawer also glides from where it stands to a new position, and may remove itself from
// its owner's list when it arrives. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/node/advancer.h"
#include "core/node/bone.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

// A drawer whose figures take the HUD's opacity: `update_loss` applies it to every widget the
// drawer fades (frames are never faded).
class has_update_loss_t {
 public:
  virtual void update_loss() = 0;

 protected:
  ~has_update_loss_t() = default;
};

// A container inside a drawer (the HP panel's face, the caption's banner): its own bone and
// alpha over a list of weakly held widgets.
class child_container_t final : public draw::has_children_t {};

class widgets_drawer_t : public draw::has_children_t, public pre_shared::enable_pre_shared_from_this<widgets_drawer_t> {
 public:
  // Joins the core's draw list at `priority` (the derived class's).
  widgets_drawer_t(const std::weak_ptr<widgets_drawer_t>& self, core::core_t& core, draw::priority_id priority);
  ~widgets_drawer_t() override = default;

  core::core_t* core;
};

class movable_widgets_drawer_t : public widgets_drawer_t, public advancer::node_t, public suicider::node_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff800e;

  // Where the drawer is on its way to; gone once it arrives.
  struct glide_t {
    double x, y;                // the shown point
    double target_x, target_y;  // where it goes
    bool suicide_when_done;
  };

  // Stands at `position` and joins the core's advance list.
  movable_widgets_drawer_t(const std::weak_ptr<movable_widgets_drawer_t>& self, core::core_t& core,
                           const D3DXVECTOR2& position);

  // Sends the drawer to `target`: at once with `immediate`, else gliding from where it is shown.
  // With `suicide_when_done` it leaves its owner's list on arrival (an immediate move arrives on
  // the next running advance). A move to where it already goes, without the flag, changes nothing.
  void move_to(const D3DXVECTOR2& target, bool immediate, bool suicide_when_done);
  // The glide step; may remove the drawer, so nothing may follow it in an advance.
  void advance(const advancer::state_t& state) override;

  D3DXVECTOR2 position;  // the target of the latest move
  std::optional<glide_t> glide;

 protected:
  void glide_step(const advancer::state_t& state);
  // The bone: a translation to (x, y), the shared identity at (0, 0).
  void place_at(double x, double y);
};

}  // namespace tovrane::Interface
