// The battle's script queue: story-script calls the battle runs while it is on screen. While
// calls are pending a token keeps the scene alive; a started script takes the screen, and when
// the scene is on top again the token goes and input is suppressed for a moment.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <lua.hpp>

#include "core/node/advancer.h"

namespace tovrane::core {

class core_t;

class script_queue_t {
 public:
  struct call_t {
    std::u16string script;  // empty: the owner script
    std::u16string label;
    std::function<void()> before;
    std::function<void()> after;  // runs when the scene has the focus again
  };

  // Takes the owner script: the topmost script of the stack that is not a test script
  // ("battle_test", "test"), and runs a full garbage collection of the script engine's state,
  // as the destructor does again on the state of its own time.
  explicit script_queue_t(core_t& core);
  ~script_queue_t();
  script_queue_t(const script_queue_t&) = delete;
  script_queue_t& operator=(const script_queue_t&) = delete;

  void add_call(call_t call) { calls_.push_back(std::move(call)); }

  // Before the first pass and after each one: true when a queued script started, which ends
  // the core's advance for the frame.
  bool per_pass(const advancer::state_t& state);
  // Every draw of the core.
  void draw_rule();

  const std::u16string& owner_script() const { return owner_script_; }
  bool running() const { return running_; }
  std::size_t pending() const { return calls_.size(); }

 private:
  void make_token();
  // Starts queued calls until one starts its script; whether one did.
  bool run();

  std::u16string owner_script_;
  std::deque<call_t> calls_;
  std::function<void()> on_end_;
  bool running_ = false;
  std::shared_ptr<int> token_;
  core_t& core_;
};

}  // namespace tovrane::core
