// A scene's 2D drawing sequence and its two callbacks for the 3D part.
#include "core/draw/scene_draw.h"

#include <climits>

#include "core/draw/draw_pass.h"
#include "core/draw/draw_walks.h"
#include "core/graphic/filter_2d.h"
#include "core/graphic/scoped_state.h"
#include "device/d3d/scoped_states.h"

namespace tovrane::core {
namespace {

// Runs a scene's 2D nodes either in one go, prepared and then drawn, or split around a 3D part,
// with one preparation before it and one band drawn per layer. The two bands meet between -1 and
// 0, so every priority falls into exactly one of them.
constexpr priority_band_t kLayerBands[] = {
    {INT_MIN, -1},
    {0, INT_MAX},
};

}  // namespace

const priority_band_t* layer_band(const has_3d_t::LAYER layer) {
  const auto index = static_cast<std::int32_t>(layer);
  // The index is checked before the table is read; other layers give null, and draw_after_3d_layer
  // then returns without touching the device.
  return index == 0 || index == 1 ? &kLayerBands[index] : nullptr;
}

void draw_2d_scene(draw::container_t& list) {
  const graphic::scoped_state_t scope_2d;
  // Preparation comes before the pass scope, so nodes prepare without the pass's filter and blend
  // set on the device.
  draw::prepare_walk(list, draw::top_state());
  const draw::pass_scope_t pass(draw::top_state());
  draw::draw_walk(list, pass.state());
}

void prepare_2d_scene(draw::container_t& list) {
  const graphic::scoped_state_t scope_2d;
  draw::prepare_walk(list, draw::top_state());
  draw::skip_walk(list, draw::top_state());
}

void skip_2d_scene(draw::container_t& list) { draw::skip_walk(list, draw::top_state()); }

void prepare_before_3d(draw::container_t& list) {
  const scoped_sampler_filter_t filter(static_cast<D3DTEXTUREFILTERTYPE>(graphic::filter_2d()));
  draw::prepare_walk(list, draw::top_state());
}

void draw_after_3d_layer(draw::container_t& list, const has_3d_t::LAYER layer) {
  const priority_band_t* const band = layer_band(layer);
  if (!band) return;
  const graphic::scoped_state_t scope_2d;
  const draw::pass_scope_t pass(draw::top_state());
  draw::band_walk(list, pass.state(), band->lowest, band->highest);
}

}  // namespace tovrane::core
