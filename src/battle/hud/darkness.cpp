// The scene darkness: its fades, its light slot and the darkened ambient colour, and the
// cockpit's reading of it.
#include "battle/hud/darkness.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "battle/hud/cockpit.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/facade/interface.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::Interface {
namespace {

// Both lengths are in the unit of the frame's `delta`, which `advance` adds up in `elapsed`.
constexpr double dark_fade_in = 0.75, dark_fade_out = 1.5;
constexpr std::int32_t dark_light_slots = 8;

// The stream's default of six significant digits hides the noise of a float widened to double:
// 0.6f is recorded as "0.6".
std::string dark_level_text(const double level) {
  std::ostringstream out;
  out << level;
  return out.str();
}

// Exact comparison is enough here, as the result only decides whether the light must be set again;
// the smallest difference sets it.
bool dark_direction_unchanged(const D3DVECTOR& a, const D3DXVECTOR3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool dark_colour_unchanged(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// The alpha byte is kept and each colour byte is scaled by 1 - level, rounded to nearest. At level
// 0.5 the base 0xFF804020 becomes 0xFF402010. A level above 1 makes the factor negative, and the
// clamp then gives black.
D3DCOLOR darkened_ambient(const D3DCOLOR base, const double level) {
  const double kept = 1.0 - level;
  D3DCOLOR out = base & 0xFF000000u;
  for (const int shift : {16, 8, 0}) {
    const double scaled = std::trunc(static_cast<double>((base >> shift) & 0xFFu) * kept + 0.5);
    out |= static_cast<D3DCOLOR>(std::clamp(scaled, 0.0, 255.0)) << shift;
  }
  return out;
}

dark_t::dark_t(const std::weak_ptr<dark_t>& self, implement_t& presentation, const double level)
    : advancer::node_t(0), target(level), presentation(&presentation) {
  // The type is set once; `apply` later changes just the direction and the colours.
  light.Type = D3DLIGHT_DIRECTIONAL;
  const std::shared_ptr<dark_t> me = self.lock();
  presentation.core->advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(presentation.core->holder_list(), me);
}

// This only clears the flag and records the call; the fade-out begins in the next running
// `advance`. Repeated calls do nothing.
void dark_t::release() {
  if (!holding) return;
  holding = false;
  record_cockpit_call("darkness release " + dark_level_text(target));
}

// `state` runs from 0 (fading in) through 1 (held) and 2 (fading out) to 3 (finished). With a
// target of 0.6, an `elapsed` of 0.375 while fading in is half of 0.75 and gives 0.3. A release
// during the fade-in skips state 1.
void dark_t::advance(const advancer::state_t& frame) {
  if (!frame.running) return;
  elapsed += frame.delta;
  if (state == 0) {
    if (holding) {
      if (elapsed >= dark_fade_in) {
        level = target;
        elapsed = 0.0;
        state = 1;
      } else {
        level = target * elapsed / dark_fade_in;
      }
    } else {
      elapsed = 0.0;
      state = 2;
    }
  } else if (state == 1 && !holding) {
    elapsed = 0.0;
    state = 2;
  }
  // A separate `if`, not part of the chain above, so a darkness that has just entered state 2 is
  // handled in the same frame, with `elapsed` at 0.
  if (state == 2) {
    // Always from the full target, also when it was released while fading in.
    if (elapsed >= dark_fade_out) {
      level = 0.0;
      elapsed = 0.0;
      // The level of 0 still passes through `apply` in this frame, which gives back the light slot
      // and the base ambient. The node ends itself in the next running frame.
      state = 3;
    } else {
      level = target * (1.0 - elapsed / dark_fade_out);
    }
  } else if (state == 3) {
    suicide();  // may destroy this darkness
    // Leaving here keeps `apply` from reading members of an object that may be gone.
    return;
  }
  apply();
}

void dark_t::on_suicide(const bool owner_gone) {
  if (!owner_gone) {  // a core letting its holders go is ending, its 3D part perhaps gone already
    // An end before the fade is over would otherwise leave the light on and the ambient dark.
    // `active` is cleared after this, because `apply` does nothing once it is false.
    level = 0.0;
    apply();
  }
  active = false;
}

void dark_t::apply() {
  if (!active || presentation->scene3d == nullptr) return;
  const float factor = presentation->darkness_factor;
  const double effective = factor != 1.0f ? level * factor : level;
  core::has_3d_t::implement_t& part = presentation->scene3d->part();
  SFieldSetting& applied = part.context().applied;
  // The base comes from the loaded setting, not the applied one, so the darkening does not build
  // up from frame to frame.
  const D3DCOLOR base = part.context().loaded.ambient;
  // Written as a negation so that a NaN takes this branch too, along with zero and negative
  // levels.
  if (!(effective > 0.0)) {
    if (light_slot >= 0 && light_slot < dark_light_slots)
      applied.light_enabled[static_cast<std::size_t>(light_slot)] = 0;
    light_slot = -1;
    applied.ambient = base;
    return;
  }
  bool taken = false;
  // A slot is sought at the first positive level and then kept. If none was free, the search is
  // repeated at each later call.
  if (light_slot < 0) {
    light_slot = part.find_free_light();  // -1 when all eight are in use: the ambient only
    taken = light_slot >= 0;
  }
  if (light_slot >= 0) {
    const SFieldCamera& camera = applied.camera;
    // The direction follows the camera's axis, angle and zoom, so it is worked out anew each time.
    const D3DXVECTOR3 direction = project_origin(camera.axis, camera.angle, -camera.zoom);
    // A negative colour makes the directional light take brightness away: an effective 0.6 gives
    // -0.6 in red, green and blue.
    const auto c = static_cast<float>(-effective);
    const D3DCOLORVALUE colour{c, c, c, 0.0f};
    const bool unchanged = dark_direction_unchanged(light.Direction, direction) &&
                           dark_colour_unchanged(light.Diffuse, colour) && dark_colour_unchanged(light.Ambient, colour);
    // A newly taken slot must be written even when `light` itself is unchanged, since the slot
    // does not hold these values yet.
    if (taken || !unchanged) {
      light.Direction = {direction.x, direction.y, direction.z};
      light.Diffuse = light.Ambient = colour;
      part.set_light(light_slot, light);
    }
    applied.light_enabled[static_cast<std::size_t>(light_slot)] = 1;
  }
  // The base colour darkened, so the darkness shows the same at every frame rate.
  applied.ambient = (applied.ambient & 0xFF000000u) | (darkened_ambient(base, effective) & 0x00FFFFFFu);
}

// The constructor hands the darkness to the core's holder list, so it outlives the returned
// pointer if the caller keeps only a weak one.
std::shared_ptr<dark_t> make_dark(implement_t& presentation, const double level) {
  record_cockpit_call("darkness make " + dark_level_text(level));
  return pre_shared::make<dark_t>(presentation, level);
}

// A darkness without a light slot is reported as none, although it may be dimming the ambient. A
// released one still counts until its level reaches 0 and the slot is given back. The colour
// returned is the loaded one, before darkening.
cockpit_t::dark_state_t cockpit_t::dark_state() const {
  const std::shared_ptr<dark_t> shown = darkness.lock();
  if (!shown || !shown->active || shown->light_slot < 0 || owner->scene3d == nullptr) return {};
  return {true, shown->light_slot, owner->scene3d->part().context().loaded.ambient};
}

}  // namespace tovrane::Interface
