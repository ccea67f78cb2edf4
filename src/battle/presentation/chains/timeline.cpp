// The time-line helpers and the releasing callback.
#include "battle/presentation/chains/timeline.h"

#include <cmath>

#include "battle/presentation/chains/command.h"

namespace tovrane::Interface {

node_handle_t release_at(implement_t& owner, std::shared_ptr<const void> token) {
  return std::make_shared<callback_t>(owner, [token = std::move(token)]() mutable { token.reset(); });
}

node_handle_t& push_wait(std::map<double, node_handle_t>& moments, const interface_t& facade, driver::node_t& base,
                         const double seconds) {
  // A NaN time is the moment 0 (as a NaN wait ends at once), and keeps the table ordered.
  node_handle_t& moment = moments[std::isnan(seconds) ? 0.0 : seconds];
  if (!moment) moment = base.push(facade.wait_time(seconds));
  return moment;
}

node_handle_t sync_tracks(const interface_t& facade, driver::node_t& track_a, driver::node_t& track_b) {
  const std::shared_ptr<const void> token = std::make_shared<const int>(0);
  track_a.push(release_at(*facade.impl, token));
  return track_b.push(facade.wait_watch(token));
}

}  // namespace tovrane::Interface
