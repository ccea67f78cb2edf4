// Draw, band and prepare walks over a draw list.
#include "core/draw/draw_walks.h"

namespace tovrane::draw {

// Each walk hands one shared state to the list's live nodes; the walks that draw or skip sort
// first, because their order matters.
void draw_walk(container_t& list, const state_t& state) {
  list.sort_if_changed();
  list.for_each([&state](node_t& node) { node.draw(state); });
}

void band_walk(container_t& list, const state_t& state, const priority_id lowest, const priority_id highest) {
  list.sort_if_changed();
  list.for_each([&](node_t& node) {
    // Both ends are inclusive, so neighbouring bands must not share a priority or its nodes would
    // draw twice.
    if (lowest <= node.priority() && node.priority() <= highest) node.draw(state);
  });
}

void skip_walk(container_t& list, const state_t& state) {
  list.sort_if_changed();
  list.for_each([&state](node_t& node) { node.skip(state); });
}

void prepare_walk(container_t& list, const state_t& state) {
  list.for_each([&state](node_t& node) { node.prepare(state); });
}

}  // namespace tovrane::draw
