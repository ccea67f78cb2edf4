// How a scene core draws its draw list: in one pass without a 3D part, or around the 3D
// part's layers through two callbacks (the draw nodes of negative priority amid the 3D
// layers, those of priority 0 and above after them).
#pragma once

#include "core/node/draw_node.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::core {

// The inclusive priority band a 2D layer draws.
struct priority_band_t {
  draw::priority_id lowest;
  draw::priority_id highest;
};

// LAYER 0: every negative priority; LAYER 1: 0 and above. Any other layer has no band.
const priority_band_t* layer_band(has_3d_t::LAYER layer);

// The 2D scene: prepare and draw the whole list under the 2D drawing scope.
void draw_2d_scene(draw::container_t& list);
// The 2D scene of a frame that draws nothing: the list prepared, then its nodes skip their draws.
void prepare_2d_scene(draw::container_t& list);
// The draws of a frame that draws nothing around a 3D part: every node skips.
void skip_2d_scene(draw::container_t& list);
// Before the 3D layers: prepares the list with sampler 0 set to the 2D filter.
void prepare_before_3d(draw::container_t& list);
// At a 2D layer: draws the layer's band of the list under the 2D drawing scope.
void draw_after_3d_layer(draw::container_t& list, has_3d_t::LAYER layer);

}  // namespace tovrane::core
