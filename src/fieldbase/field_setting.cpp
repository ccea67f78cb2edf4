// The field settings' defaults.
#include "fieldbase/field_setting.h"

#include <algorithm>
#include <cfloat>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"

namespace tovrane {
namespace {

// Supplies the defaults that need code, the limit on glare copies and the screen's aspect. The
// constructor takes the aspect from CurrentScreenAspect, so a record made before a screen change
// keeps the old one.
D3DLIGHT9 DefaultLight() {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
  light.Direction = {1.0f, 1.0f, 1.0f};
  return light;
}

}  // namespace

SFieldSetting::SFieldSetting()
    : camera_target_min(-FLT_MAX, -FLT_MAX, -FLT_MAX), camera_target_max(FLT_MAX, FLT_MAX, FLT_MAX) {
  perspective.aspect = CurrentScreenAspect();
  // Only its values are set; light_enabled[0] stays 0, so the light is off until something enables
  // it.
  lights[0] = DefaultLight();
}

GlareCounts SFieldSetting::BoundedGlareCounts() const {
  const std::int32_t directions = glare_ints[0], steps = glare_ints[1];
  if (directions < 2) return {directions, std::min(steps, GlareMostCopies)};
  const std::int32_t kept = std::min(directions, GlareMostCopies);
  // 6 directions of 10 steps become 6 of 32 / 6 = 5, or 30 copies; 40 directions become 32 of 1.
  return {kept, std::min(steps, std::max(1, GlareMostCopies / kept))};
}

bool SFieldSetting::GlareAsksForMoreCopies() const {
  // 64 bits, so the product of two large counts can't overflow.
  const std::int64_t directions = glare_ints[0], steps = glare_ints[1];
  return steps > 0 && (directions < 2 ? steps : directions * steps) > GlareMostCopies;
}

float CurrentScreenAspect() {
  if (const D3DApplication* const app = GetD3DApplication(); app && app->device) {
    const D3DPRESENT_PARAMETERS& p = app->present_parameters;
    // A zero-sized back buffer falls through to the stored size.
    if (p.BackBufferWidth > 0 && p.BackBufferHeight > 0) {
      return static_cast<float>(p.BackBufferWidth) / static_cast<float>(p.BackBufferHeight);
    }
  }
  const SettingsRecord& settings = Settings();
  const bool stored = settings.ScreenWidth > 0 && settings.ScreenHeight > 0;
  const float width = static_cast<float>(stored ? settings.ScreenWidth : LogicalScreenWidth);
  const float height = static_cast<float>(stored ? settings.ScreenHeight : LogicalScreenHeight);
  return width / height;
}

}  // namespace tovrane
