// Scene lights shown while a holder lives: a free slot of the 3D part's eight, faded in when
// asked, faded out after the holder has gone, and freed when the fade-out ends.
#include <cmath>

#include "battle/presentation/facade/interface.h"
#include "core/node/suicider.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::Interface {
namespace {

void scale_colour(D3DCOLORVALUE& colour, const D3DCOLORVALUE& target, const float factor) {
  colour = {target.r * factor, target.g * factor, target.b * factor, target.a * factor};
}

void scale_colours(D3DLIGHT9& light, const D3DLIGHT9& target, const float factor) {
  scale_colour(light.Diffuse, target.Diffuse, factor);
  scale_colour(light.Specular, target.Specular, factor);
  scale_colour(light.Ambient, target.Ambient, factor);
}

float zero_for_nan(const float value) { return std::isnan(value) ? 0.0f : value; }

class light_t : public advancer::node_t, public suicider::node_t, public suicider::has_on_suicide {
 public:
  light_t(core::has_3d_t& scene3d, const std::shared_ptr<void>& holder, const D3DLIGHT9& light, const double fade_in,
          const double fade_out)
      : advancer::node_t(0),
        scene3d(&scene3d),
        slot(scene3d.part().find_free_light()),
        holder(holder),
        target(light),
        current(light),
        fade_in(fade_in),
        fade_out(fade_out),
        phase(fade_in <= 0.0 ? 0 : -1),
        has_slot(slot >= 0 && slot < 8) {
    if (phase < 0) scale_colours(current, target, 0.0f);
  }

  void advance(const advancer::state_t& state) override {
    if (!state.running) return;
    if (!holder.expired()) {
      if (phase >= 0) return;
      elapsed += state.delta;
      if (elapsed < fade_in) {
        scale_colours(current, target, static_cast<float>(elapsed / fade_in));
      } else {
        phase = 0;
        current = target;
      }
    } else {
      if (phase <= 0) {
        target = current;
        elapsed = 0.0;
        phase = 1;
      }
      elapsed += state.delta;
      if (elapsed >= fade_out) {
        suicide();
        return;
      }
      scale_colours(current, target, static_cast<float>(1.0 - elapsed / fade_out));
    }
    write();
  }

  // When the core lets its holders go it is ending, and its 3D part may be gone already.
  void on_suicide(const bool owner_gone) override {
    if (has_slot && !owner_gone) scene3d->part().context().applied.light_enabled[static_cast<std::size_t>(slot)] = 0;
  }

  // Writes the light into its slot and shows it; a point light's unset position parts are 0.
  void write() {
    if (target.Type == D3DLIGHT_POINT) {
      current.Position = {zero_for_nan(target.Position.x), zero_for_nan(target.Position.y),
                          zero_for_nan(target.Position.z)};
    }
    core::has_3d_t::implement_t& part = scene3d->part();
    part.set_light(slot, current);
    part.context().applied.light_enabled[static_cast<std::size_t>(slot)] = 1;
  }

  core::has_3d_t* scene3d;
  std::int32_t slot;
  std::weak_ptr<void> holder;
  D3DLIGHT9 target;
  D3DLIGHT9 current;
  double fade_in, fade_out;
  double elapsed = 0.0;
  std::int32_t phase;
  bool has_slot;
};

}  // namespace

void implement_t::light(const std::shared_ptr<void>& holder, const D3DLIGHT9& light, const double fade_in,
                        const double fade_out) {
  if (!holder) return;
  const std::shared_ptr<light_t> made = std::make_shared<light_t>(*scene3d, holder, light, fade_in, fade_out);
  if (!made->has_slot) return;
  made->write();
  core->advance_list().add(made);
  suicider::adopt(core->holder_list(), made);
}

}  // namespace tovrane::Interface
