// The presentation's commands: driver nodes that know the facade's implementation. A moment
// command does its work when it starts and finishes at once; a sustained command joins the
// core's advance and draw lists and the 3D part's render list (as far as it is such a node)
// when it starts and leaves them when it finishes.
#pragma once

#include <functional>
#include <memory>

#include "core/driver/driver_node.h"

namespace tovrane::Interface {

class implement_t;

class command_t : public driver::node_t {
 public:
  explicit command_t(implement_t& owner) : owner(&owner) {}

  implement_t* owner;
};

class moment_command_t : public command_t {
 public:
  using command_t::command_t;
  // Runs the action, then finishes.
  void on_start() override;

 protected:
  virtual void action() = 0;
};

// Runs a function when reached.
class callback_t : public moment_command_t {
 public:
  callback_t(implement_t& owner, std::function<void()> fn) : moment_command_t(owner), fn(std::move(fn)) {}
  virtual void invoke() {
    if (fn) fn();
  }

  std::function<void()> fn;

 protected:
  void action() override { invoke(); }
};

class sustained_command_t : public command_t {
 public:
  using command_t::command_t;
  // Joins the advance, draw and render lists, in that order, as far as this node is one.
  void on_start() override;
  // Leaves them again.
  void on_finish() override;
};

}  // namespace tovrane::Interface
