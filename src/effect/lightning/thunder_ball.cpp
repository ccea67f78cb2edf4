// The thunder ball's steps: a volt reaching out and two flickering glows each.
#include "effect/lightning/thunder_ball.h"

#include <cmath>

#include "data/random/xorshift128_draws.h"
#include "effect/channels/channels.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/particles/billboard.h"
#include "effect/particles/vertex_manager.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_probe.h"
#include "effect/view/effect_resources.h"
#include "tlib/sys/random.h"

namespace tovrane {
namespace {

constexpr std::int32_t kBallLayer = 16;
constexpr std::uint32_t kBallGroup = 1;
constexpr std::uint32_t kBallDrawMask = 1;
constexpr std::int32_t kBallRegisterFreeSlot = 1;
constexpr double kVoltLife = 0.7;
constexpr double kStepsPerLife = 35.0;
constexpr std::int32_t kGlowLayer = 5;

float BallRandom() { return random_float({0.0f, 1.0f}); }

// How far a volt reaches at that clock: the fourth root of the clock over half the life; 0
// where that is no number.
float Reach(const double clock, const double life) {
  const double ratio = clock / (0.5 * life);
  return ratio > 0.0 && std::isfinite(ratio) ? static_cast<float>(std::sqrt(std::sqrt(ratio))) : 0.0f;
}

}  // namespace

CThunderBall::CThunderBall(const D3DXVECTOR3& centre, const std::uint8_t variant, const double life,
                           const float width_factor, const float radius)
    : CEffect(kBallLayer, kBallGroup, kBallDrawMask, 0.0, kBallRegisterFreeSlot),
      life(life),
      centre(centre),
      radius(radius),
      width_factor(width_factor),
      scale(radius / 18.0f),
      variant(variant) {}

CThunderBall* CThunderBall::Create(const D3DXVECTOR3& centre, const std::uint8_t variant, const double life,
                                   const float width_factor, const float radius) {
  auto* const ball = new CThunderBall(centre, variant, life, width_factor, radius);
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->ThunderBallMade(*ball);
  return ball;
}

void CThunderBall::Strike(const std::int32_t i, const double dt) const {
  const float volt_width = (BallRandom() * 0.4f + 0.6f) * scale * width_factor;
  const float jitter = (BallRandom() * 0.4f + 1.8f) * scale;
  const std::int32_t segments = 5 + random_range(0, 2147483647) % 4;
  const float reach = Reach(i * 0.03 + clock - dt, life);
  const D3DXVECTOR3 end = centre + efEffect::RandomDirectionFromAngles() * (radius * scale * reach);
  const D3DXVECTOR3 apex = (centre + end) * 0.5f;
  auto* const volt = new CLightningVolt(centre, apex, end, volt_width, 0, jitter, segments, kVoltLife);
  volt->caps = 1;
  volt->depth_test = 0;
  if (variant == 0) LoadEffectTexture(&volt->texture, u"thunder_04");

  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const D3DCOLOR glow_color = variant != 0 ? 0xFF6464C8u : 0xFFC86432u;
  for (int glow = 0; glow < 2; ++glow) {
    const float half = (BallRandom() * 1.6f + 0.8f) * scale;
    BillboardDesc desc;
    InitBillboardDesc(&desc, centre, D3DXVECTOR2(half, half), glow_color, uv, 0.0f);
    auto* const particle = new CBillboard(desc, kGlowLayer, efEffect::Random01() * 0.3 + 0.5);
    particle->depth_test = 0;
    const D3DXVECTOR3 target = centre + efEffect::RandomDirectionFromAngles() * ((BallRandom() * 16.0f + 1.0f) * scale);
    particle->position_channel = {efEffect::ChannelLerp3, EaseSquareRoot, {target.x, target.y, target.z}, {}};
    particle->alpha_channel = {efEffect::ChannelEnvelope, efEffect::EaseFlicker, {0.0f}, {1.0f}};
    if (CVertexMgr::AddTextured(u"ball_02", particle) == nullptr) delete particle;
  }
}

bool CThunderBall::Update(const double dt) {
  const double steps = std::trunc(clock / ThunderBallStep) - std::trunc((clock - dt) / ThunderBallStep);
  const double limit = life > 0.0 ? std::trunc(life * kStepsPerLife) : 0.0;
  for (std::int32_t i = 0; i < steps; ++i) {
    Strike(i, dt);
    ++spawn_count;
    if (static_cast<double>(spawn_count) >= limit) return false;
  }
  return true;
}

}  // namespace tovrane
