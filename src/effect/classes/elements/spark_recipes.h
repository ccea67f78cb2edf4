// The spark recipes: a rising "ball_02" spark that bursts out, is braked and climbs ever faster,
// the rings of ten such sparks around a unit that the factory makes for ids 570 to 574 and 703
// and the battle's status auras spawn on every pulse, and two sparks that fly to a target point,
// one flickering, one a twinkling cross. They spawn particles and return. Main thread only.
#pragma once

#include <cstdint>

#include "effect/particles/particle_kinds.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// One spark of size S at the point on the layer for L seconds, from the colour to the end colour.
void MakeParticles_691(const D3DXVECTOR3& point, float size, D3DCOLOR colour, D3DCOLOR end_colour,
                       std::int32_t layer, double life);

// Ten sparks of size S at random bearings on the circle of radius R around the centre, each a
// spark of MakeParticles_691 living 1 s (two for the rings that lie 0.6 above the centre).
void MakeParticles_570(const D3DXVECTOR3& centre, float radius, float size);  // orange, the red aura
void SpawnRingSparks(const D3DXVECTOR3& centre, float radius, float size);   // blue over a dark shade
void MakeParticles_572(const D3DXVECTOR3& centre, float radius, float size);  // blue, the watery aura
void MakeParticles_573(const D3DXVECTOR3& centre, float radius, float size);  // deep blue over a dark shade
// Coloured by the index 0 to 7 of the pulse auras (0 and any index outside shows nothing).
void MakeParticles_574(const D3DXVECTOR3& centre, float radius, float size, std::int32_t index);
// Coloured by the element number of the element auras (white for one without a colour).
void MakeParticles_703(const D3DXVECTOR3& centre, float radius, float size, std::int32_t variant);

// The colour and layer the pulse auras' sparks take for an index.
D3DCOLOR PulseSparkColour(std::int32_t index);

// A "ball_02" spark of size S on layer 5 flying from p to q by the square root over L seconds
// while it fades in to the colour's alpha, flickering at random; null when refused.
CBillboard* SpawnFlickerSpark(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour, float size,
                              double life);
// A "cross_00" of size S on layer 5 flying the same way, twinkling five times and leaving an
// after-image every 0.1 s; depth test off; null when refused.
CBBAfter* SpawnTwinkleCross(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour, float size,
                            double life);

// |sin(10 pi t)|: five twinkles over a life.
float EaseTwinkle(double t);

}  // namespace tovrane::efEffect
