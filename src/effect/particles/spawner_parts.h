// What the spawners share: the three random draws of the effect helpers (U, U', R) and the
// direction drawn from two angles, the descriptor a spawned particle starts from, its envelope,
// and handing a particle to its layer's manager. Main thread only (the global generator).
#pragma once

#include <cstdint>

#include "effect/particles/billboard.h"
#include "platform/kernel/types.h"

namespace tovrane::efEffect::spawner {

// U: a float in [0, 1).
float DrawU();
// U': a float in [0, 0.99999994), for angles (2 pi U').
float DrawAngleU();
// R: a double in [0, 1).
double DrawR();
// DirectionFromAngles(2 pi U'2, 2 pi U'1): the elevation U'1 is drawn first, then the azimuth U'2.
D3DXVECTOR3 DrawDirection();

// At the position in the colour, with that half size (0 x 0 unless given), pivot (0, 0), that
// rotation and the whole texture unless given.
BillboardDesc Desc(const D3DXVECTOR3& position, D3DCOLOR colour, const D3DXVECTOR2& half_size = {0.0f, 0.0f},
                   float angle = 0.0f);
BillboardDesc Desc(const D3DXVECTOR3& position, D3DCOLOR colour, const D3DXVECTOR2& half_size, float angle,
                   const float uv[4]);

// The colour's red, green and blue with that alpha byte.
constexpr D3DCOLOR WithAlpha(const D3DCOLOR colour, const std::uint32_t alpha) {
  return (colour & 0x00FFFFFFu) | (alpha & 0xFFu) << 24;
}

// The alpha channel: full by the fraction `rise` of the life, held, and gone from `fall` on.
void SetEnvelope(CBillboard& particle, float rise, float fall);
// The four floats red, green, blue, alpha (each byte / 255) the colour channel runs through.
void ColourChannelTarget(D3DCOLOR colour, float out[4]);

// Hands the particle to its layer's manager with the named texture; a refused particle is
// deleted and null comes back.
template <class Particle>
Particle* Hand(const WCHAR* texture, Particle* particle);
CBillboard* HandParticle(const WCHAR* texture, CBillboard* particle);

template <class Particle>
Particle* Hand(const WCHAR* texture, Particle* particle) {
  return HandParticle(texture, particle) != nullptr ? particle : nullptr;
}

}  // namespace tovrane::efEffect::spawner
