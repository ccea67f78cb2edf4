// Knife skill 04 and the knife flurries. CKnifeSkill04 is a one-shot burst at a knife's point of
// impact (the knife rings, a ball ring, a hit ring and 32 sparks, all in its first update); its
// recipe throws a spinning wind swirl first and places the burst a little ahead along the attack
// angle. The flurries repeat a stab (two "hit1" flashes, a hit flash, CKnifeSkill glints and
// "ef908") several times at short intervals. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// Registers itself (layer 16, group 1 or 2 under the create-in-group-2 switch, draw mask 1, a
// free slot); its first update spawns the whole burst and answers false.
class CKnifeSkill04 final : public CEffect {
 public:
  CKnifeSkill04(double life, const D3DXVECTOR3& position, float size);

  bool Update(double dt) override;

  double life;  // kept as built; the burst does not read it
  float size;
};

// The wind swirl at Q (growing from 0.3 S to S, turning once backward from a + pi / 2 while its
// pivot circles once), CKnifeSkill04 0.8 S ahead along the angle a (radians) bursting 0.15 s
// later, and "ef907". Id 206.
void MakeKnifeSkill04_206(const D3DXVECTOR3* position, float scale, float angle);

// n stabs `interval` seconds apart (none when n <= 0), each at a random point 1.4 s around and
// 0.7 s above P in C, its glints 7.5 s long at C's alpha times 3 / 4 turned at random, with a hit
// ring when the switch is set. Ids 66 (16 stabs) and 389 (24 with rings): size 8, 0xa06464c8,
// 0.03 s apart.
void MakeKnifeSkill_66(const D3DXVECTOR3* position, std::int32_t count, float size, std::uint8_t ring_switch,
                       D3DCOLOR colour, double interval);
// n stabs at P itself (2 when n <= 0) `interval` apart (0.2 when it is not above 0), their glints
// crossing at right angles. Id 228.
void MakeKnifeSkill_228(const D3DXVECTOR3* position, std::int32_t count, float size, double interval);
// MakeKnifeSkill_66 without rings in 0xa06464c8: 16 stabs 0.03 s apart (id 207); the given count
// (6 when n <= 0) and interval (0.06 when not above 0) (ids 229, 246); the given count (16) and
// interval (0.03) (ids 230, 378).
void MakeKnifeSkill_207(const D3DXVECTOR3* position, float size);
void MakeKnifeSkill_229(const D3DXVECTOR3* position, std::int32_t count, float size, double interval);
void MakeKnifeSkill_230(const D3DXVECTOR3* position, std::int32_t count, float size, double interval);

}  // namespace tovrane::efEffect
