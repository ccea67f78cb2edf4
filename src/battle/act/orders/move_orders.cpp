// The movement orders: a run to the next cell in step with the move pace, a run on the spot and
// a figure put down at once.
#include "battle/act/orders/orders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "battle/act/batch.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

constexpr double base_step_seconds = 0.25;
// What the faster units' steps take of the base step.
constexpr double speed_1_factor = 0.49;
constexpr double speed_2_factor = 0.3233333333333333;
// A follower's step is a hair shorter than the pace setter's, so it never falls behind.
constexpr double follower_factor = 0.9999;
constexpr std::int32_t run_motion_code = 111;
// A run on the spot keeps its unit's chain busy at least this long.
constexpr double still_busy_seconds = 0.275;
constexpr double still_least_seconds = 0.375;

}  // namespace

double move_t::take_step_time() {
  const bool diagonal = direction % 2 != 0;
  std::int32_t& pace = move_pace();
  double seconds = 0.0;
  if (!std::isnan(step_time)) {
    seconds = diagonal ? step_time / std::numbers::sqrt2 : step_time;
  } else {
    // A follower stepping the other way than the pace setter's last step (diagonal against
    // straight) takes the setter's time for its own kind of step.
    seconds = base_step_seconds;
    if (!pace_setter && pace != 0 && (pace > 0) != diagonal)
      seconds = diagonal ? base_step_seconds / std::numbers::sqrt2 : base_step_seconds * std::numbers::sqrt2;
    if (speed == 1) seconds *= speed_1_factor;
    else if (speed == 2) seconds *= speed_2_factor;
  }
  if (pace_setter) {
    pace = diagonal ? 1 : -1;
  } else {
    seconds *= follower_factor;
  }
  return seconds;
}

void move_t::run(act_batch_t& batch) {
  Interface::interface_t& iface = *batch.iface;
  Interface::implement_t& owner = *iface.impl;
  node_ptr_t start = batch.begin_move(figure);
  const double seconds = take_step_time();
  std::shared_ptr<int> token;
  if (hold_battle) {
    token = std::make_shared<int>(0);
    start = start->push(Interface::make_move_waiting_callback(owner, token));
  }
  if (regard_unit != gameid::UNIT_NONE) start = start->push(Interface::make_regard_callback(owner, regard_unit));
  const node_ptr_t ran = start->push(iface.set_facing(figure, direction, false, false))
                             ->push(Interface::make_run(owner, figure, target.x, target.y, seconds));
  // The battle may take input again once the step has been run.
  if (token) ran->push(Interface::release_at(owner, std::move(token)));
}

void still_t::run(act_batch_t& batch) {
  Interface::interface_t& iface = *batch.iface;
  Interface::implement_t& owner = *iface.impl;
  auto running = std::make_shared<int>(0);  // the run on the spot lasts while it lives
  auto reached = std::make_shared<int>(0);  // goes when the chain reaches the start
  const double length = iface.motion_length(figure, string_t("RUN2"));
  node_ptr_t start = batch.begin_move(figure);
  if (direction != -1) start = start->push(iface.set_facing(figure, direction, false, false));
  const double seconds = std::min(length, std::max(length / 2.0, still_least_seconds));
  iface.root()
      ->push(iface.wait_watch(reached))
      ->push(iface.wait_time(seconds))
      ->push(Interface::release_at(owner, running));
  start->push(Interface::release_at(owner, std::move(reached)));
  if (animated) {
    start->push(iface.animate_and_watch(figure, run_motion_code, running, nullptr, false));
  } else {
    start->push(iface.wait_watch(running));
  }
  start->push(iface.wait_time(still_busy_seconds));
}

void imm_move_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.set_facing(figure, direction, false, false))
      ->push(iface.place_actor(figure, position.x, position.y))
      ->push(Interface::make_subside(*iface.impl, figure, std::numeric_limits<float>::max()));
  last = after;
}

}  // namespace tovrane::battle::act
