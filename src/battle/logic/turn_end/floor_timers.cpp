/*
 * Counts down the time stop and the loss, and lets the player's kind-14 passives add floor objects
 * at intervals. Both countdowns work alike: they take a turn off a record in the system's flags,
 * delete the record when it runs out, and append an end order and a log line. The drop keeps its
 * next turn in the floor state, where 0 means nothing is scheduled. It counts the objects lying,
 * plans how many more fit under the caps, asks the system for them and schedules again.
 */
#include "battle/logic/turn_end/floor_timers.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "battle/logic/orders/effect_orders.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t time_stop_end_text = 246;
constexpr std::int32_t loss_end_text = 202;
constexpr std::int32_t drop_passive_kind = 14;
constexpr std::int32_t dropped_object_kind = 4;

// A state's turns counted down; true when it ran out (the caller deletes it).
bool ran_out(std::int32_t& turns) { return --turns <= 0; }

// The end order of a state and its line: both for the source, or for no unit and a line that
// starts at once.
void push_state_end(std::shared_ptr<act::toppable_t> order, const std::int32_t text_id, const unit::unit_t& unit,
                    order_list& orders, const unit::unit_t* source) {
  order->unit = source != nullptr ? static_cast<gameid::UNIT_ID>(source->id) : gameid::UNIT_NONE;
  order->serial = false;
  order->detached = false;
  orders.push_back(std::move(order));
  const wstring_t line = compose_unit_line(text_id, unit);
  if (source != nullptr) {
    orders.push_back(make_log_order_for(*source, line));
  } else {
    orders.push_back(make_log_order_ex(line));
  }
}

std::int32_t count_dropped_objects(const system_t& system) {
  std::int32_t count = 0;
  for (const unit::cell_entry& entry : system.cells.entries()) {
    if (entry.object && unit::lower_kind(*entry.object) == dropped_object_kind) ++count;
  }
  return count;
}

// `INT32_MAX` stands for no period seen yet, so the first real period wins the minimum;
// `plan_drop` turns an untouched one into 1.
struct drop_plan_t {
  std::int32_t add = 0;
  std::int32_t interval = INT32_MAX;
};

// Each kind-14 passive, once per time held: period (first parameter), batch (second) and cap
// (third) of the objects lying.
drop_plan_t plan_drop(unit::unit_t& player, std::int32_t lying) {
  drop_plan_t plan;
  for (const auto& [passive, times] : player.collect_passives(drop_passive_kind)) {
    for (unsigned i = 0; i < times; ++i) {
      const std::int32_t batch = passive->param(1);
      // With 3 lying, a batch of 2 and a cap of 4, a passive held twice finds room for 1 and adds
      // it, then finds 4 lying and adds 0. `lying` has to grow inside the loop, or repeated
      // holdings would together pass the cap.
      const std::int32_t room = passive->param(2) - lying;
      const std::int32_t added = room >= batch ? std::max(batch, 0) : std::max(room, 0);
      lying += added;
      plan.add += added;
      // The period counts even when the cap leaves no room for new objects.
      plan.interval = std::min(plan.interval, passive->param(0));
    }
  }
  if (plan.interval == INT32_MAX) plan.interval = 1;
  return plan;
}

}  // namespace

void time_stop_countdown(const unit::unit_t& unit, order_list& orders, const unit::unit_t* source) {
  system_t* const system = unit.system;
  if (system == nullptr || !system->flags || !system->flags->time_stop) return;
  if (!ran_out(system->flags->time_stop->turns)) return;
  system->flags->time_stop.reset();
  system->flags->time_stop_hold.reset();
  push_state_end(std::make_shared<act::restore_time_t>(0), time_stop_end_text, unit, orders, source);
}

void loss_countdown(const unit::unit_t& unit, order_list& orders, const unit::unit_t* source) {
  system_t* const system = unit.system;
  if (system == nullptr || !system->flags || !system->flags->loss) return;
  if (!ran_out(system->flags->loss->turns)) return;
  system->flags->loss.reset();
  auto order = std::make_shared<act::show_loss_t>(0);
  order->on = false;
  push_state_end(std::move(order), loss_end_text, unit, orders, source);
}

void periodic_drop(unit::unit_t& player, order_list& orders, const unit::unit_t* source) {
  system_t* const system = player.system;
  if (system == nullptr) return;
  const std::int32_t scheduled = data::floor_state(data::battle_state()).next_drop_turn;
  if (!player.has_passive(drop_passive_kind)) {
    if (scheduled != 0) data::floor_state_for_change(data::battle_state()).next_drop_turn = 0;
    return;
  }
  const std::int64_t now = system->ex;
  if (scheduled > now) return;
  const drop_plan_t plan = plan_drop(player, count_dropped_objects(*system));
  // The first holding only schedules.
  if (plan.add > 0 && scheduled != 0) {
    auto result = std::make_shared<std::int32_t>(0);
    system->spawn_floor_objects(plan.add, result);
    orders.push_back(make_discard_order(source != nullptr ? *source : player, result));
  }
  // With now at 10 and periods of 5 and 8 the next drop is due at 15. At least one is added, so a
  // period of 0 or less can't make the drop due again at once, and the lower clamp of 1 keeps the
  // stored value apart from 0, which means unscheduled.
  const std::int64_t next = now + std::max(1, plan.interval);
  data::floor_state_for_change(data::battle_state()).next_drop_turn =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(next, 1, INT32_MAX));
}

}  // namespace tovrane::battle::logic
