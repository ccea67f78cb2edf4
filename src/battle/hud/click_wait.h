// Modal waits of the battle's HUD: `click_wait_t`, a node of a scene core that waits for a
// decide (Enter, keypad Enter, left click, pad buttons 0 or 3) or a cancel (Esc, Backspace,
// Space, right click, pad buttons 1 or 2; pad buttons only in pad mode 0), plays "se001" or
// "se002" and then runs its completion callback once; and `manual_t`, a wait that also closes on
// F2 and shows the operation guide's table while it lives. A wait whose validity predicate fails
// ends without calling back; one whose time-out runs out calls back without a sound; a core
// teardown ends it silently.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "battle/hud/operation_guide.h"
#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "core/node/inputter.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

class click_wait_t : public suicider::node_t,
                     public suicider::has_on_suicide,
                     public inputter::node_t,
                     public advancer::node_t,
                     public pre_shared::enable_pre_shared_from_this<click_wait_t> {
 public:
  using predicate_t = std::function<bool(const inputter::state_t&)>;

  // Joins the core's input and advance lists and hands itself to the core's holder list.
  click_wait_t(const std::weak_ptr<click_wait_t>& self, core::core_t& core, std::function<void()> completion,
               predicate_t predicate, double time_out);
  ~click_wait_t() override = default;

  // Whether this frame's input decides or cancels the wait.
  virtual bool decided() const;
  virtual bool cancelled() const;

  void input(const inputter::state_t& state) override;
  void advance(const advancer::state_t& state) override;
  void on_suicide(bool owner_gone) override;

  core::core_t* core;
  std::function<void()> completion;
  predicate_t predicate;
  double time_out;
};

class manual_t : public click_wait_t {
 public:
  // The guide's table as a draw node of the core, at the boxes' draw order.
  class drawer_t : public manual_draw_t, public draw::node_t {
   public:
    drawer_t();
    void draw(const draw::state_t& state) override;
  };

  // Never times out; its table is fully shown at once, at the default position.
  manual_t(const std::weak_ptr<manual_t>& self, core::core_t& core, std::function<void()> completion);

  bool decided() const override;

  std::shared_ptr<drawer_t> drawer;
};

}  // namespace tovrane::Interface
