// The spawners' shared draws and particle settings.
#include "effect/particles/spawner_parts.h"

#include <numbers>

#include "effect/channels/channels.h"
#include "effect/channels/random_direction.h"
#include "effect/particles/vertex_manager.h"
#include "effect/random/effect_random.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect::spawner {

// Supplies what the spawners build a particle from: random draws from the shared generator, a
// filled-in descriptor, the fade envelope, and the final step that gives the particle to its
// layer's manager. A spawner builds the descriptor, sets its channels on the new particle and
// hands it over last, because a refused particle is deleted there.
float DrawU() { return random_float({0.0f, 1.0f}); }

float DrawAngleU() { return random_float({0.0f, 0.99999994f}); }

double DrawR() { return Random01(); }

D3DXVECTOR3 DrawDirection() {
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  // Each angle is drawn in its own statement because C++ leaves the order of evaluating arguments
  // open; drawn inside the call, the two could change places.
  const float elevation = kTurn * DrawAngleU();
  const float azimuth = kTurn * DrawAngleU();
  return DirectionFromAngles(azimuth, elevation);
}

BillboardDesc Desc(const D3DXVECTOR3& position, const D3DCOLOR colour, const D3DXVECTOR2& half_size, const float angle) {
  constexpr float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  return Desc(position, colour, half_size, angle, kWhole);
}

BillboardDesc Desc(const D3DXVECTOR3& position, const D3DCOLOR colour, const D3DXVECTOR2& half_size, const float angle,
                   const float uv[4]) {
  BillboardDesc desc;
  InitBillboardDesc(&desc, position, half_size, colour, uv, angle);
  return desc;
}

void SetEnvelope(CBillboard& particle, const float rise, const float fall) {
  particle.alpha_channel = {ChannelEnvelope, EaseLinear, {rise}, {fall}};
}

void ColourChannelTarget(const D3DCOLOR colour, float out[4]) {
  const D3DXCOLOR floats(colour);
  out[0] = floats.r;
  out[1] = floats.g;
  out[2] = floats.b;
  out[3] = floats.a;
}

CBillboard* HandParticle(const WCHAR* texture, CBillboard* particle) {
  if (CVertexMgr::AddTextured(texture, particle) != nullptr) return particle;
  // The manager took no hold of it, so it is still ours to delete; callers must not use the
  // pointer again.
  delete particle;
  return nullptr;
}

}  // namespace tovrane::efEffect::spawner
