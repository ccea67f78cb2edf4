// The act orders of one resolution, which the battle's services hand on without reading them.
#pragma once

#include <memory>
#include <vector>

namespace tovrane::battle::act {
class order_t;
}  // namespace tovrane::battle::act

namespace tovrane::battle::logic {

// The act orders of one resolution, played as one batch by the presentation. The entries belong
// to the battle logic; the turn only collects and hands them on.
struct act_orders_t {
  std::vector<std::shared_ptr<act::order_t>> entries;

  bool empty() const { return entries.empty(); }
  void append(const act_orders_t& more) { entries.insert(entries.end(), more.entries.begin(), more.entries.end()); }
};

}  // namespace tovrane::battle::logic
