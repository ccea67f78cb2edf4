// The input walk.
#include "core/input/input_walk.h"

namespace tovrane::inputter {

void walk_inputs(container_t& list, state_t& state) {
  list.sort_if_changed();
  list.for_each([&state](const std::shared_ptr<node_t>& node) {
    state.receiving_node = node;
    node->input(state);
  });
  state.receiving_node.reset();
}

}  // namespace tovrane::inputter
