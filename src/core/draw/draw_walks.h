// The walks that call a draw list's nodes: all of them, only those whose priority lies in a
// band, or their preparation. Draw and band walks sort the list first when it changed.
#pragma once

#include "core/node/draw_node.h"

namespace tovrane::draw {

void draw_walk(container_t& list, const state_t& state);
// Draws the live nodes with lowest <= priority <= highest; an outermost walk still erases
// every expired entry it passes.
void band_walk(container_t& list, const state_t& state, priority_id lowest, priority_id highest);
// Calls `prepare` of every live node in list order, without sorting.
void prepare_walk(container_t& list, const state_t& state);
// In place of a draw walk in a frame that draws nothing: `skip` of every live node in draw order.
void skip_walk(container_t& list, const state_t& state);

}  // namespace tovrane::draw
