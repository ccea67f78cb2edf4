// The common step of the orders that follow their units, the turn end and the enemy gate.
#include "battle/act/order.h"

#include <algorithm>

#include "battle/act/batch.h"
#include "battle/act/views.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

toppable_t::toppable_t(const detail::pre_unit_t& view, const std::int32_t lane) : unit(view.unit), lane(lane) {}

toppable_t::toppable_t(const std::int32_t lane) : lane(lane) {}

toppable_t::~toppable_t() = default;

bool toppable_t::ready() const { return true; }

void toppable_t::run(act_batch_t& batch_in) {
  if (!ready()) return;
  Interface::interface_t& iface = *batch_in.iface;
  const bool has_units = unit != gameid::UNIT_NONE || !units.empty();
  push_handle_t after;
  if (has_units && serial) {
    // The single `unit` is the key, also when only `units` is filled.
    if (const auto found = batch_in.last.find(unit); found != batch_in.last.end() && found->second)
      after = found->second;
  }
  if (!after) {
    if (unit != gameid::UNIT_NONE && !units.empty()) {
      units.push_back(unit);
      unit = gameid::UNIT_NONE;
    }
    after = choose_after(iface, has_units);
  }
  push_handle_t last;
  batch = &batch_in;
  work(last, iface, after);
  batch = nullptr;
  if (serial && has_units && last) {
    if (unit != gameid::UNIT_NONE) batch_in.last[unit] = last;
    for (const gameid::UNIT_ID one : units) batch_in.last[one] = last;
  }
}

push_handle_t toppable_t::choose_after(Interface::interface_t& iface, const bool has_units) {
  const auto joins_units = [this](driver::has_push_t& container) {
    if (units.empty()) return container.join_tails_if(Interface::is_actor_t(unit));
    return container.join_tails_if(Interface::is_actors_t(units));
  };
  if (detached && has_units) {
    // A chain of its own in root that starts once the units' present commands have finished,
    // without becoming part of their command tails in the actor container.
    std::shared_ptr<const void> token = std::make_shared<const int>(0);
    push_handle_t after = iface.root()->push(iface.wait_watch(token));
    const node_ptr_t join = lane == 2 ? joins_units(*iface.pre_root()) : joins_units(*iface.root());
    join->push(Interface::release_at(*iface.impl, std::move(token)));
    return after;
  }
  if (has_units) return joins_units(*iface.pre_root());
  if (detached) return iface.root();
  return iface.pre_root()->join_tails();
}

turnend_t::~turnend_t() = default;

void turnend_t::run(act_batch_t& /*batch*/) {
  if (reset_move_pace) move_pace() = 0;
}

void on_enemy_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  if (batch == nullptr || !batch->holding || !batch->gate) {
    last = after;
    return;
  }
  node_ptr_t gate = std::move(batch->gate);
  batch->gate.reset();
  iface.pre_root()->push(gate);
  const node_ptr_t pushed = after->push(std::move(gate));
  batch->gate = driver::make_shared_stopper(pushed);
  last = pushed;
}

std::int32_t& move_pace() {
  static std::int32_t pace = 0;
  return pace;
}

}  // namespace tovrane::battle::act
