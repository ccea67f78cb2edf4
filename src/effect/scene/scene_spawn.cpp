// What the scene manager spawns: one particle of the scene's kind in a random place of the box
// about the camera's look-at point, with its motion, life, size and colour, and the swirling
// fall of flakes and embers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/d3d/d3d_application.h"
#include "effect/random/effect_random.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_manager.h"
#include "tlib/sys/random.h"

namespace tovrane {
namespace {

constexpr float kSpawnPi = std::numbers::pi_v<float>;

float SpawnRandom() { return random_float({0.0f, 1.0f}); }

D3DCOLOR Color(const std::uint32_t alpha, const std::uint32_t red, const std::uint32_t green, const std::uint32_t blue) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}

// One particle's making: where it starts, how long it lives, its half size and colour, and the
// channel that moves it.
struct SpawnPlan {
  D3DXVECTOR3 start;
  double life;
  D3DXVECTOR2 half_size;
  D3DCOLOR color;
  efEffect::ChannelFunction motion;
  float x1[3];
  float x2[3];
  bool fades = false;  // kind 1's envelope
};

// The swirl of a falling (or rising) particle: rate, radius, phase.
void Swirl(SpawnPlan& plan, const float e, const float radius) {
  plan.x2[0] = (SpawnRandom() * kSpawnPi / 3.0f + kSpawnPi / 6.0f) * e;
  plan.x2[1] = radius;
  plan.x2[2] = SpawnRandom() * 2.0f * kSpawnPi;
}

void Set3(float out[3], const D3DXVECTOR3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The plan of one particle of kinds 0 to 4 at (x, z) = the look-at point's plus the offsets.
SpawnPlan PlanOf(const SceneInfo& info, const D3DXVECTOR3& look_at) {
  const float x = look_at.x + (SpawnRandom() * 2.0f - 1.0f) * info.half_width;
  const float z = look_at.z + (SpawnRandom() * 2.0f - 1.0f) * info.half_depth;
  const float e = SpawnRandom() * 0.2f + 0.8f;
  const double height = std::fabs(static_cast<double>(info.top) - info.bottom);
  const double pace = static_cast<double>(e) * info.speed;
  const std::uint32_t g = xorshift128_next();
  const float top = look_at.y + info.top, bottom = look_at.y + info.bottom;
  SpawnPlan plan{};
  switch (info.kind) {
    case 0: {  // flakes
      const float v = (SpawnRandom() * 0.1f + 0.1f) * info.size;
      plan.start = D3DXVECTOR3(x, top, z);
      plan.motion = efEffect::SceneFallChannel;
      Set3(plan.x1, D3DXVECTOR3(x, bottom - v - 1.0f, z));
      Swirl(plan, e, info.size * info.size / (8.0f * v));
      plan.life = 0.25 * height / pace;
      plan.half_size = D3DXVECTOR2(v, v);
      plan.color = Color(102 + g % 102, 255, 255, 255);
      break;
    }
    case 1: {  // fireflies
      plan.start = D3DXVECTOR3(x, bottom + SpawnRandom() * (info.top - info.bottom), z);
      plan.motion = efEffect::ChannelBallistic3;
      Set3(plan.x1, efEffect::RandomDirectionFromAngles() * (info.speed * (SpawnRandom() * 0.6f + 0.7f)));
      Set3(plan.x2, efEffect::RandomDirectionFromAngles() * (info.speed * (SpawnRandom() * 0.6f + 1.0f)));
      plan.life = (2.0 + 2.0 * efEffect::Random01()) / pace;
      const float v = (SpawnRandom() * 0.3f + 0.3f) * info.size;
      plan.half_size = D3DXVECTOR2(v, v);
      plan.color = Color(160 + g % 95, 255, 255, 255);
      plan.fades = true;
      break;
    }
    case 2: {  // embers
      const float v = (SpawnRandom() * 0.2f + 0.2f) * info.size;
      const float h = (SpawnRandom() * 0.4f + 1.3f) * v;
      plan.start = D3DXVECTOR3(x, bottom - h - 1.0f, z);
      plan.motion = efEffect::SceneFallChannel;
      Set3(plan.x1, D3DXVECTOR3(x, top, z));
      Swirl(plan, e, info.size * info.size / (6.0f * v));
      plan.life = 0.1 * height / pace;
      plan.half_size = D3DXVECTOR2(v, h);
      plan.color = Color(128 + g % 127, 200, 100, 40);
      break;
    }
    default: {  // streaks, blue (3) or green (4)
      const float v = (SpawnRandom() * 0.025f + 0.025f) * info.size;
      const float h = (SpawnRandom() * 40.0f + 40.0f) * v;
      plan.start = D3DXVECTOR3(x, top, z);
      plan.motion = efEffect::ChannelLerp3;
      Set3(plan.x1, D3DXVECTOR3(x, bottom - h - 1.0f, z));
      plan.life = 0.01 * height / pace;
      plan.half_size = D3DXVECTOR2(v, h);
      plan.color = info.kind == 3 ? Color(102 + g % 102, 100, 100, 200) : Color(102 + g % 102, 100, 200, 50);
      break;
    }
  }
  return plan;
}

}  // namespace

void CSceneMgr::Spawn(const std::int64_t count) {
  const SceneInfo& info = SceneInfo::Instance();
  // Other kinds have nothing to spawn; at no size the swirl would divide by zero.
  if (info.kind < 0 || info.kind > 4 || !(info.size > 0.0f)) return;
  const D3DApplication* const app = GetD3DApplication();
  const D3DXVECTOR3 look_at = app != nullptr ? app->look_at : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (std::int64_t i = 0; i < count; ++i) {
    const SpawnPlan plan = PlanOf(info, look_at);
    BillboardDesc desc;
    InitBillboardDesc(&desc, plan.start, plan.half_size, plan.color, uv, 0.0f);
    CBillboard* const particle = Reuse(desc, plan.life);
    if (particle == nullptr) return;
    particle->position_channel.function = plan.motion;
    particle->position_channel.param = EaseLinear;
    std::copy(plan.x1, plan.x1 + 3, particle->position_channel.x1);
    std::copy(plan.x2, plan.x2 + 3, particle->position_channel.x2);
    if (plan.fades) {
      particle->alpha_channel.function = efEffect::ChannelEnvelope;
      particle->alpha_channel.param = EaseLinear;
      particle->alpha_channel.x1[0] = 0.3f;
      particle->alpha_channel.x2[0] = 0.7f;
    }
  }
}

namespace efEffect {

bool SceneFallChannel(float* const out, const float* const start, const double clock, const double life,
                      const ChannelParam param, const float* const x1, const float* const x2) {
  const float e = param.easing != nullptr ? param.easing(clock / life) : static_cast<float>(clock / life);
  const float w = static_cast<float>(x2[0] * clock), r = x2[1], phase = x2[2];
  const float swirl[3] = {std::cos(phase) * std::cos(w) * r, std::sin(w) * r, std::sin(phase) * std::cos(w) * r};
  for (int i = 0; i < 3; ++i) out[i] = start[i] + (x1[i] - start[i]) * e + swirl[i];
  return true;
}

}  // namespace efEffect
}  // namespace tovrane
