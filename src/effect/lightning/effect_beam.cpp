// The beam: its trail of points, their ageing, the strip and the glow at the head.
#include "effect/lightning/effect_beam.h"

#include <algorithm>
#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "effect/lightning/strip_drawing.h"
#include "effect/runtime/effect_probe.h"
#include "effect/view/effect_view.h"
#include "tlib/rounding.h"

namespace tovrane {
namespace {

constexpr std::int32_t kBeamLayer = 5;
constexpr std::uint32_t kBeamGroup = 1;
constexpr std::uint32_t kBeamDrawMask = 1;
constexpr std::int32_t kBeamRegisterFreeSlot = 1;
constexpr float kGlowShrink = 0.75f;

// v of the point at `index` from the one before it.
float TrailV(const CEffectBeam& beam, const std::int32_t index) {
  if (index == 0 || !(beam.width > 0.0f)) return index == 0 ? 0.0f : beam.vs[index - 1];
  const D3DXVECTOR3 step = beam.points[index] - beam.points[index - 1];
  return beam.vs[index - 1] + D3DXVec3Length(&step) * (beam.u_right - beam.u_left) / (2.0f * beam.width);
}

// The colour with its alpha times `factor` (clamped to 0 to 1).
D3DCOLOR ScaledAlpha(const D3DCOLOR color, const double factor) {
  const double kept = std::clamp(factor, 0.0, 1.0);
  const std::int32_t alpha = std::clamp(truncate_to_int32(static_cast<double>(color >> 24) * kept), 0, 255);
  return (color & 0x00FFFFFFu) | static_cast<D3DCOLOR>(alpha) << 24;
}

}  // namespace

CEffectBeam::CEffectBeam(const D3DCOLOR color, const std::uint8_t fade_mode, const double point_life, const float width,
                         const float v_speed)
    : CEffect(kBeamLayer, kBeamGroup, kBeamDrawMask, 0.0, kBeamRegisterFreeSlot),
      color(color),
      width(width),
      point_life(point_life),
      v_speed(v_speed),
      fade_mode(fade_mode) {
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->BeamMade(*this);
}

CEffectBeam::~CEffectBeam() {
  for (CBillboard* particle : particles) delete particle;
  if (texture != nullptr) texture->Release();
}

bool CEffectBeam::Update(const double dt) {
  bool every_point_dead = true;
  for (std::int32_t i = 0; i <= last_index; ++i) {
    if (ages[i] >= point_life) continue;
    every_point_dead = false;
    ages[i] += dt;
    vs[i] += static_cast<float>(v_speed * dt);
  }
  all_dead = every_point_dead ? 1 : 0;
  bool any_particle = false;
  for (CBillboard*& particle : particles) {
    if (particle == nullptr) continue;
    particle->clock = clock;
    if (particle->Update(dt)) {
      any_particle = true;
    } else {
      delete particle;
      particle = nullptr;
    }
  }
  // Emptied keeps its storage: later frames allocate nothing.
  if (!any_particle) particles.clear();
  return !(every_point_dead && particles.empty());
}

bool CEffectBeam::Draw() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr || last_index < 0) return true;
  if (last_index >= 1) {
    SetParticleTexture(device, texture);
    device->SetFVF(ParticleFVF);
    ProjectStripPoints(points, last_index + 1);
    const float pixels_per_unit = EffectView::DeviceScale() * width;
    const StripPoint* const projected = ProjectedStripPoints();
    const scoped_render_state_t depth(D3DRS_ZENABLE, depth_test != 0 ? D3DZB_TRUE : D3DZB_FALSE);
    DrawStripLine(device, 0, last_index, last_index, u_left, u_right, [&](const int i) {
      const double age = ages[i];
      float half_width = projected[i].rhw * pixels_per_unit;
      D3DCOLOR point_color = color;
      if (fade_mode != 0) {
        double a = 0.0;
        if (clock < point_life) {
          a = (clock - age) / point_life;
        } else if (age < point_life) {
          a = 1.0 - age / point_life;
        }
        point_color = ScaledAlpha(color, std::min(1.0, 2.0 * a));
      } else {
        half_width *= static_cast<float>(std::max(0.0, 1.0 - age / point_life));
      }
      return StripPointLook{point_color, half_width, vs[i], false};
    });
  }
  for (CBillboard* particle : particles) {
    if (particle == nullptr) continue;
    particle->current.position = points[last_index];
    particle->Draw();
    const D3DXVECTOR2 size = particle->current.half_size;
    particle->current.half_size = size * kGlowShrink;
    {
      const scoped_texture_stage_state_t brighter(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
      particle->Draw();
    }
    particle->current.half_size = size;
  }
  return true;
}

namespace efEffect {

void TrailAppend(CEffectBeam* const beam, const D3DXVECTOR3& point) {
  if (beam == nullptr) return;
  if (beam->last_index == BeamMaxPoints - 1) {
    constexpr std::size_t kept = BeamMaxPoints - 1;
    std::memmove(beam->ages, beam->ages + 1, kept * sizeof(beam->ages[0]));
    std::memmove(beam->points, beam->points + 1, kept * sizeof(beam->points[0]));
    std::memmove(beam->vs, beam->vs + 1, kept * sizeof(beam->vs[0]));
  } else {
    ++beam->last_index;
  }
  const std::int32_t index = beam->last_index;
  beam->ages[index] = index == 0 ? beam->point_life : 0.0;
  beam->points[index] = point;
  beam->vs[index] = TrailV(*beam, index);
}

void TrailMoveHead(CEffectBeam* const beam, const D3DXVECTOR3& point) {
  if (beam == nullptr || beam->last_index < 0) return;
  beam->points[beam->last_index] = point;
  beam->vs[beam->last_index] = TrailV(*beam, beam->last_index);
}

}  // namespace efEffect
}  // namespace tovrane
