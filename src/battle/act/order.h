// Act orders: what the battle logic records while it resolves a turn and the playback turns into
// chains of presentation commands. Playing an order never waits: `run` only attaches commands
// behind those still running on the order's units and returns. The common step of `toppable_t`
// decides where an order's own commands attach; `work` is each order's own part.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/gameid.h"
#include "core/driver/driver_node.h"
#include "tlib/noncopyable.h"

namespace tovrane::Interface {
struct interface_t;
}

namespace tovrane::battle::act {

class act_batch_t;
class suborder_t;
namespace detail {
class pre_unit_t;
}

// Where commands attach: a driver node, or one of the facade's containers (a chain of its own
// that starts at once). Pushing onto either returns the pushed node, so commands chain.
using push_handle_t = std::shared_ptr<driver::has_push_t>;

class order_t {
 public:
  virtual ~order_t() = default;
  virtual void run(act_batch_t& batch) = 0;
};

class base_t : public order_t, public tovrane::noncopyable {};

// An order that follows the running commands of its units and pushes its own with `work`.
class toppable_t : public base_t {
 public:
  // `unit` is the view's unit.
  toppable_t(const detail::pre_unit_t& view, std::int32_t lane);
  explicit toppable_t(std::int32_t lane);
  ~toppable_t() override;

  // The common step: chooses `after`, calls `work` with the batch set, records a serial chain.
  void run(act_batch_t& batch) override;
  // False for an order that has nothing to show; it is skipped.
  virtual bool ready() const;
  // Attaches the order's commands to `after` and answers in `last` the last node it pushed
  // (`after` itself for an order that leaves later orders free to start).
  virtual void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) = 0;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;  // the one unit whose commands it follows; 0 none
  std::vector<gameid::UNIT_ID> units;        // several units whose commands it follows
  bool serial = false;    // continues the chain of the previous order of the same unit in the batch
  bool detached = true;   // its commands run as a chain of their own in the root container
  std::int32_t lane = 0;  // a detached order with units: 2 joins them in the actor container
  act_batch_t* batch = nullptr;  // set only while `run` executes

 private:
  push_handle_t choose_after(Interface::interface_t& iface, bool has_units);
};

// The orders whose playback makes the battle wait and that sequence themselves through the
// batch: the action, moves and stills.
class busiable_t : public base_t {};

// The end of a turn: with `reset_move_pace` the move pace starts again.
class turnend_t : public base_t {
 public:
  ~turnend_t() override;
  void run(act_batch_t& batch) override;

  bool flag = false;  // carried for the battle logic; playback does not read it
  bool reset_move_pace = false;
};

// Releases the gate an action left in the batch once the batch holds an actor-made object.
class on_enemy_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;
};

// The shared move pace of the move orders; 0 at start, cleared by `turnend_t`.
std::int32_t& move_pace();

}  // namespace tovrane::battle::act
