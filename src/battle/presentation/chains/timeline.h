// Helpers with which the act playback lays chains out on a time line: one wait per moment of
// an act, two tracks advanced together, and one track held until another reaches a point.
#pragma once

#include <map>
#include <memory>

#include "battle/presentation/facade/interface.h"
#include "core/driver/driver_node.h"

namespace tovrane::Interface {

using node_handle_t = std::shared_ptr<driver::node_t>;

// A callback that lets `token` go when it is reached.
node_handle_t release_at(implement_t& owner, std::shared_ptr<const void> token);

// The node of the act's moment `seconds`: a wait of that long pushed on the act's base node
// the first time the moment is asked for.
node_handle_t& push_wait(std::map<double, node_handle_t>& moments, const interface_t& facade, driver::node_t& base,
                         double seconds);

// Moves both tracks on by `seconds` (the second track first) and empties both entry maps.
template <class FirstEntries, class SecondEntries>
void advance_timeline(FirstEntries& first_entries, SecondEntries& second_entries, node_handle_t& first,
                      node_handle_t& second, const interface_t& facade, const double seconds) {
  second = second->push(facade.wait_time(seconds));
  first = first->push(facade.wait_time(seconds));
  first_entries.clear();
  second_entries.clear();
}

// Holds track B until track A reaches this point; the wait pushed on B.
node_handle_t sync_tracks(const interface_t& facade, driver::node_t& track_a, driver::node_t& track_b);

}  // namespace tovrane::Interface
