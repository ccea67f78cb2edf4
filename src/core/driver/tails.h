// The tails of chain trees (nodes without followers) and the joins pushed after them; shared by
// the nodes and the list handle. Internal to the driver chains.
#pragma once

#include <memory>
#include <vector>

#include "core/driver/driver_node.h"

namespace tovrane::driver::detail {

// Every node reachable from the roots is visited once, top-down; a tail is collected when the
// predicate (when given) held for it or for a node on its path from its root.
std::vector<std::shared_ptr<node_t>> collect_tails(const std::vector<std::shared_ptr<node_t>>& roots,
                                                   const predicate_t* predicate);

// Pushes the stopper (made when empty) after every tail, watching each; without tails a new
// dummy pushed into `target` is the only tail.
void push_after(has_push_t& target, std::vector<std::shared_ptr<node_t>> tails, std::shared_ptr<stopper_t>& stopper);

// A stopper after every tail, or (without tails) the dummy pushed into `target`.
std::shared_ptr<node_t> join(has_push_t& target, const std::vector<std::shared_ptr<node_t>>& tails);

}  // namespace tovrane::driver::detail
