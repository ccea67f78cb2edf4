// The input walk: the focus node first, then the list in priority order without it.
#include "core/input/input_walk.h"

namespace tovrane::inputter {

void walk_inputs(container_t& list, state_t& state) {
  list.sort_if_changed();
  const std::shared_ptr<node_t> focus = list.focus.lock();
  if (focus) {
    state.receiving_node = focus;
    focus->input(state);
  }
  list.for_each([&state, &focus](const std::shared_ptr<node_t>& node) {
    if (node == focus) return;
    state.receiving_node = node;
    node->input(state);
  });
  state.receiving_node.reset();
}

}  // namespace tovrane::inputter
