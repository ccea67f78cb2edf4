// The act playback on the bare presentation rig: callbacks that record the frame in which a
// chain reached them, units kept busy by timed commands, and test orders whose work pushes such
// callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/batch.h"
#include "battle/act/order.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/chains/waits.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/rig.h"

namespace act_fixture {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// A command of one unit that runs for a time: what the joins after that unit wait for.
class busy_unit_t : public ui::wait_time_t, public ui::has_actor_t {
 public:
  busy_unit_t(ui::implement_t& owner, const UNIT_ID unit, const double seconds)
      : ui::wait_time_t(owner, seconds, true), ui::has_actor_t(unit) {}
};

// What a reached callback recorded: its name and the rig step in which it ran (0: before any).
struct mark_t {
  std::string name;
  int frame = 0;
  friend bool operator==(const mark_t&, const mark_t&) = default;
  friend std::ostream& operator<<(std::ostream& out, const mark_t& mark) {
    return out << mark.name << "@" << mark.frame;
  }
};

// A toppable order whose work is the test's: by default a recorded callback after `after`,
// answered as `last`.
class test_order_t : public act::toppable_t {
 public:
  using work_fn = std::function<void(test_order_t&, act::push_handle_t&, ui::interface_t&, const act::push_handle_t&)>;

  test_order_t(const std::int32_t lane, work_fn fn) : act::toppable_t(lane), fn(std::move(fn)) {}
  bool ready() const override { return is_ready; }
  void work(act::push_handle_t& last, ui::interface_t& iface, const act::push_handle_t& after) override {
    seen_batch = batch;
    fn(*this, last, iface, after);
  }

  work_fn fn;
  bool is_ready = true;
  act::act_batch_t* seen_batch = nullptr;  // `batch` as work saw it
};

class ActRigTest : public ::testing::Test {
 protected:
  // A callback that records `name` with the frame it runs in.
  node_ptr Mark(const std::string& name) {
    return std::make_shared<ui::callback_t>(*facade.impl, [this, name] { marks.push_back({name, frame}); });
  }
  // Keeps `unit` busy for `seconds` in the actor container (or root).
  node_ptr Busy(const UNIT_ID unit, const double seconds, const bool in_root = false) {
    auto busy = std::make_shared<busy_unit_t>(*facade.impl, unit, seconds);
    return in_root ? facade.root()->push(busy) : facade.pre_root()->push(busy);
  }
  // An order that marks `name` after its `after` and answers the mark as its last node.
  std::shared_ptr<test_order_t> Marking(const std::string& name, const UNIT_ID unit = UNIT_ID{0},
                                        const std::int32_t lane = 0) {
    auto order = std::make_shared<test_order_t>(
        lane, [this, name](test_order_t&, act::push_handle_t& last, ui::interface_t&,
                           const act::push_handle_t& after) { last = after->push(Mark(name)); });
    order->unit = unit;
    return order;
  }
  void Step(const double seconds = 0.125) {
    ++frame;
    rig.step(seconds);
  }
  void Steps(const int count, const double seconds = 0.125) {
    for (int i = 0; i < count; ++i) Step(seconds);
  }
  // The frame in which `name` was marked first; -1 when it never was.
  int FrameOf(const std::string& name) const {
    for (const mark_t& mark : marks)
      if (mark.name == name) return mark.frame;
    return -1;
  }

  presentation_rig::rig_t rig;
  ui::interface_t& facade = rig.make_interface();
  std::vector<mark_t> marks;
  int frame = 0;
};

}  // namespace act_fixture
