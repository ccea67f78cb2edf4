// What an action starts from and what it may leave behind: the action context the player's
// choices, queued skills and the menus' bridge slots hand to the turn, the act orders a
// resolution gives, and the follow-up record that repeats the player's walk afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "data/bridge/io_records.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::unit {
class lower_t;
}

namespace tovrane::battle::act {
class order_t;
}

namespace tovrane::battle::logic {

// The act orders of one resolution, played as one batch by the presentation. The entries belong
// to the battle logic; the turn only collects and hands them on.
struct act_orders_t {
  std::vector<std::shared_ptr<act::order_t>> entries;

  bool empty() const { return entries.empty(); }
  void append(const act_orders_t& more) { entries.insert(entries.end(), more.entries.begin(), more.entries.end()); }
};

// The walk an action leaves the player to repeat: the steps still to go, its flag, where it
// started and where the other units stood.
struct follow_up_t {
  std::int32_t steps = 0;
  std::uint8_t flag = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::map<std::int32_t, horizontal_t<int>> unit_positions;
};

// One action to start: the skill or item record and how it is aimed.
struct action_context_t {
  const info::skillinf_t* record = nullptr;
  std::int32_t target = 0;                          // unit id, 0 nobody
  std::optional<std::vector<std::int32_t>> targets;  // unit ids, once chosen
  std::int32_t value = 0;
  std::int32_t index = 0;
  std::int32_t item_id = 0;
  std::int32_t bag_index = -1;
  std::shared_ptr<unit::lower_t> floor_item;
  bool queued = false;  // a follow-up skill queued by an earlier action
  camp::completion_ptr completion;
  std::function<void()> after_orders;  // run once the orders are built
  std::shared_ptr<const info::skillinf_t> owned_effect;  // a copy the context keeps alive
};

// What an immediate resolution gives: its orders and, when the skill asks, a follow-up walk.
struct resolution_t {
  act_orders_t orders;
  std::unique_ptr<follow_up_t> follow_up;
};

}  // namespace tovrane::battle::logic
