// The bolt: its curve, jitter and strip draw; the fading volt and the running piece.
#include "effect/lightning/effect_thunder.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "effect/lightning/strip_drawing.h"
#include "effect/particles/billboard.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_probe.h"
#include "effect/view/effect_resources.h"
#include "effect/view/effect_view.h"
#include "tlib/rounding.h"
#include "tlib/sys/random.h"

namespace tovrane {
namespace {

constexpr std::int32_t kThunderLayer = 5;
constexpr std::uint32_t kThunderGroup = 1;
constexpr std::uint32_t kThunderDrawMask = 1;
constexpr std::int32_t kThunderRegisterFreeSlot = 1;
constexpr float kVoltInterval = 0.03f;

float Random() { return random_float({0.0f, 1.0f}); }

// A point on the two quadratic pieces at t in 0 to 1.
D3DXVECTOR3 CurvePoint(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, const float t) {
  const D3DXVECTOR3 quarter = (end - start) * 0.25f;
  const bool first = t < 0.5f;
  const D3DXVECTOR3 p0 = first ? start : apex;
  const D3DXVECTOR3 p1 = first ? apex - quarter : apex + quarter;
  const D3DXVECTOR3 p2 = first ? apex : end;
  const float m = first ? 2.0f * t : 2.0f * t - 1.0f;
  return p0 + 2.0f * m * (p1 - p0) + m * m * (p2 - 2.0f * p1 + p0);
}

// x truncated and held within 0 to high; no number gives 0.
std::int32_t WindowIndex(const double x, const std::int32_t high) {
  if (!(x > 0.0)) return 0;
  return x >= high ? high : static_cast<std::int32_t>(x);
}

// The alpha byte of a fading colour at fraction s of its life.
D3DCOLOR Faded(const D3DCOLOR color, const double s) {
  const std::int32_t alpha = std::clamp(truncate_to_int32((1.0 - s) * 255.0), 0, 255);
  return (color & 0x00FFFFFFu) | static_cast<D3DCOLOR>(alpha) << 24;
}

}  // namespace

CEffectThunder::CEffectThunder(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end,
                               const float width, const float jitter, std::int32_t /*unused*/,
                               const float rejitter_interval, std::int32_t /*unused2*/)
    : CEffect(kThunderLayer, kThunderGroup, kThunderDrawMask, 0.0, kThunderRegisterFreeSlot),
      start(start),
      apex(apex),
      end(end),
      width(width),
      jitter(jitter),
      rejitter_interval(rejitter_interval) {}

CEffectThunder::~CEffectThunder() {
  if (texture != nullptr) texture->Release();
}

void CEffectThunder::TakeShape(const float jitter_or_zero, const std::int32_t segments_or_zero) {
  const D3DXVECTOR3 first_leg = start - apex, second_leg = end - apex;
  const float length = D3DXVec3Length(&first_leg) + D3DXVec3Length(&second_leg);
  jitter = jitter_or_zero != 0.0f ? jitter_or_zero : length * width / 10.0f;
  if (segments_or_zero != 0) {
    segments = segments_or_zero;
  } else {
    // A zero width or a path of no length gives no count: one segment then.
    const double quotient = static_cast<double>(length) / width / 5.0;
    segments = quotient > 0.0 && std::isfinite(quotient) ? WindowIndex(quotient, ThunderMaxSegments) : 1;
  }
  last_drawn = segments;
}

void CEffectThunder::BuildPath() {
  const std::int32_t n = std::clamp(segments, 1, ThunderMaxSegments);
  segments = n;
  if (n != built_segments) {
    built_segments = n;
    for (std::int32_t i = 0; i <= n; ++i)
      curve_points[i] = CurvePoint(start, apex, end, static_cast<float>(i) / static_cast<float>(n));
  }
  bolt_points[0] = start;
  bolt_points[n] = end;
  for (std::int32_t i = 1; i < n; ++i) {
    const D3DXVECTOR3 direction = efEffect::RandomDirectionFromAngles();
    bolt_points[i] = curve_points[i] + direction * (Random() * jitter);
  }
  const float jump = Random();
  v_first += jump;
  v_second += jump;
}

void CEffectThunder::Rejitter(const double dt) {
  if (rejitter_interval == 0.0) return;
  if (std::trunc(clock / rejitter_interval) != std::trunc((clock - dt) / rejitter_interval)) BuildPath();
}

bool CEffectThunder::Update(const double dt) {
  Rejitter(dt);
  return true;
}

bool CEffectThunder::Draw() {
  if (built_segments != segments || built_segments < 1) return false;
  last_drawn = std::clamp(last_drawn, 0, built_segments);
  first_drawn = std::clamp(first_drawn, 0, last_drawn);
  if (first_drawn >= last_drawn) return true;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr) return true;
  SetParticleTexture(device, texture);
  device->SetFVF(ParticleFVF);
  const scoped_render_state_t depth(D3DRS_ZENABLE, depth_test != 0 ? D3DZB_TRUE : D3DZB_FALSE);
  ProjectStripPoints(bolt_points, built_segments + 1);
  const float pixels_per_unit = EffectView::DeviceScale() * width;
  const StripPoint* const points = ProjectedStripPoints();
  float v = v_first;
  const float v_step = v_second - v_first;
  DrawStripLine(device, first_drawn, last_drawn, built_segments, u_left, u_right, [&](const int i) {
    const bool cap = caps != 0 && (i == first_drawn || i == last_drawn);
    const StripPointLook look{cap ? cap_color : strip_color, points[i].rhw * pixels_per_unit, v, cap};
    v += v_step;
    return look;
  });
  return true;
}

CLightningVolt::CLightningVolt(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end,
                               const float width, std::int32_t /*unused*/, const float jitter,
                               const std::int32_t segments, const double life)
    : CEffectThunder(start, apex, end, width, jitter, 0, kVoltInterval, 0), life(life) {
  TakeShape(jitter, segments);
  BuildPath();
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->StripMade(*this, life);
}

bool CLightningVolt::Update(const double dt) {
  Rejitter(dt);
  if (life < clock) return false;
  if (texture == nullptr) LoadEffectTexture(&texture, layer == 6 ? u"thunder_10" : u"thunder_00");
  const double s = clock / life;
  strip_color = Faded(strip_color, s);
  cap_color = Faded(cap_color, s);
  if (s > 0.8) rejitter_interval = 0.0;
  return true;
}

CLightningRun::CLightningRun(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end,
                             const float width, const float jitter, const std::int32_t segments, const double life,
                             const float run_length)
    : CEffectThunder(start, apex, end, width, jitter, 0, kVoltInterval, 0), life(life), run_length(run_length) {
  TakeShape(jitter, segments);
  BuildPath();
}

CLightningRun* CLightningRun::Create(const WCHAR* const texture_name, const D3DXVECTOR3& start, const D3DXVECTOR3& apex,
                                     const D3DXVECTOR3& end, const float width, std::int32_t /*unused*/,
                                     const float jitter, const std::int32_t segments, std::int32_t /*unused2*/,
                                     const double life, const float run_length) {
  auto* const run = new CLightningRun(start, apex, end, width, jitter, segments, life, run_length);
  LoadEffectTexture(&run->texture, texture_name);
  run->caps = 1;
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->StripMade(*run, life);
  return run;
}

bool CLightningRun::Update(const double dt) {
  if (life < clock) return false;
  const double h = (static_cast<double>(run_length) + 1.0) * clock / life;
  first_drawn = WindowIndex((h - run_length) * segments, segments);
  last_drawn = WindowIndex(h * segments, segments);
  Rejitter(dt);
  return true;
}

}  // namespace tovrane
