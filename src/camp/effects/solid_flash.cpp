/*
 * Fades a full-screen quad out as running frame time passes. `make_solid_flash` puts one object in
 * the system's advance list and hands it to the holder list, while the object's own base
 * constructor enters it in the top-level draw list. From then on `advance` ages it and `draw`
 * turns that age into a colour through `alpha`, until `suicide` ends it and the destructor takes
 * it off the draw list.
 */
#include "camp/effects/solid_flash.h"

#include <algorithm>
#include <cmath>

#include "app/top_level_draw.h"
#include "camp/system/system.h"
#include "core/graphic/scoped_state.h"
#include "core/node/pre_shared.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::camp {

namespace {

struct flash_vertex_t {
  float x, y, z, rhw;
  std::uint32_t colour;
};
static_assert(sizeof(flash_vertex_t) == 20);

}  // namespace

has_toplevel_draw_t::has_toplevel_draw_t() { AddTopLevelDraw(&has_toplevel_draw_t::draw_entry, this); }

has_toplevel_draw_t::~has_toplevel_draw_t() { RemoveTopLevelDraw(&has_toplevel_draw_t::draw_entry, this); }

// The cast must name the same base whose `this` was registered: `solid_flash_t` has several bases,
// and their addresses inside the object can differ.
void has_toplevel_draw_t::draw_entry(void* object) { static_cast<has_toplevel_draw_t*>(object)->draw(); }

void solid_flash_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed_ += state.frame_time;
  // A NaN frame time must not keep the flash on screen for good.
  if (elapsed_ >= duration_ || std::isnan(elapsed_)) suicide();
}

std::uint32_t solid_flash_t::alpha() const {
  // With the defaults, 0.25 s gives 255 * (1 - 0.25 / 0.5) = 127.5, cut to 127.
  const double scaled = static_cast<double>(colour_ >> 24) * (1.0 - elapsed_ / duration_);
  // The negated test also catches NaN, which would otherwise reach the integer cast.
  if (!(scaled > 0.0)) return 0;
  return static_cast<std::uint32_t>(std::min(std::trunc(scaled), 255.0));
}

void solid_flash_t::draw() {
  D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!app || !device) return;
  const std::uint32_t colour = (alpha() << 24) | (colour_ & 0x00ffffff);
  const auto width = static_cast<float>(app->present_parameters.BackBufferWidth);
  const auto height = static_cast<float>(app->present_parameters.BackBufferHeight);
  const flash_vertex_t quad[4] = {{0.0f, 0.0f, 1.0f, 1.0f, colour},
                                  {width, 0.0f, 1.0f, 1.0f, colour},
                                  {width, height, 1.0f, 1.0f, colour},
                                  {0.0f, height, 1.0f, 1.0f, colour}};
  const graphic::scoped_state_t state;
  device->SetTexture(0, nullptr);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(flash_vertex_t));
}

void make_solid_flash(system_t& system) {
  const std::shared_ptr<solid_flash_t> flash = pre_shared::make<solid_flash_t>();
  system.advance_list().add(std::shared_ptr<advancer::node_t>(flash));
  suicider::adopt(system.holder_list(), flash);
}

}  // namespace tovrane::camp
