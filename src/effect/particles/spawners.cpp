// The particle spawners.
#include "effect/particles/spawners.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/particles/billboard.h"
#include "effect/particles/vertex_manager.h"
#include "effect/random/effect_random.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

constexpr float kSpawnerPi = std::numbers::pi_v<float>;
constexpr float kThirdTurn = 2.094395f;
constexpr std::int32_t kSmokeLayer = 2;

float SpawnerUniform() { return random_float({0.0f, 1.0f}); }

}  // namespace

bool SpawnSmokeTrio(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                    const D3DXVECTOR3* velocity, const double start_clock, const double speed) {
  const float first_bearing = 2.0f * kSpawnerPi * SpawnerUniform();
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    const float puff = (0.4f + 0.2f * SpawnerUniform()) * size;
    const float angle = 2.0f * kSpawnerPi * SpawnerUniform();
    const double life = (0.8 + 0.4 * Random01()) / speed;
    BillboardDesc desc;
    InitBillboardDesc(&desc, position, D3DXVECTOR2(puff, puff), colour, uv, angle);
    auto* const particle = new CBillboard(desc, kSmokeLayer, life);
    const float bearing = first_bearing + static_cast<float>(i) * kThirdTurn;
    const float throw_speed = (1.5f + SpawnerUniform()) * size;
    D3DXVECTOR3 throw_velocity(std::cos(bearing) * throw_speed, 0.0f, std::sin(bearing) * throw_speed);
    if (velocity != nullptr) throw_velocity += *velocity;
    const float lift = 3.0f * SpawnerUniform() * size;
    const float turn = angle + (SpawnerUniform() * kSpawnerPi / 2.0f - kSpawnerPi / 4.0f);
    particle->position_channel = {ChannelBallistic3, EaseLinear, {throw_velocity.x, throw_velocity.y, throw_velocity.z},
                                  {0.0f, lift, 0.0f}};
    particle->half_size_channel = {ChannelLerp2, EaseLinear, {2.4f * puff, 2.4f * puff}, {}};
    particle->angle_channel = {ChannelLerp1, EaseLinear, {turn}, {}};
    particle->alpha_channel = {ChannelEnvelope, EaseLinear, {0.2f}, {0.7f}};
    particle->depth_test = 0;
    particle->current.color = colour & 0x00FFFFFFu;  // nothing shows before the first update
    particle->clock = start_clock;
    if (CVertexMgr::AddTextured(u"smoke_00", particle) == nullptr) delete particle;
  }
  return true;
}

}  // namespace tovrane::efEffect
