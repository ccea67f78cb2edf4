// The knife and dagger skills: CKnifeSkill flashes three stabbing glints 0.04 s apart, and its
// recipes surround it with ring flashes, a burst of 32 glowing sparks, hit rings and sounds. The
// glint class registers itself (layer 16, group 1 or 2 under the create-in-group-2 switch, draw
// mask 1, a free slot) and ends on its third glint; the recipes create everything at once and
// keep nothing. P is the point, C a colour, s a scale, R a turn on the screen (radians).
// Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// Three "ball_03" glints at the point, one per 0.04 s tick (the first at 0.04 s): each starts
// `height` / 20 of the length tall, flattens into a line `length` wide over 0.2 s, turned by the
// rotation. A long frame makes the glints of every tick it passed, never more than three.
class CKnifeSkill final : public CEffect {
 public:
  CKnifeSkill(const D3DXVECTOR3* position, D3DCOLOR colour, float rotation, float height, float length);

  // The glints of this frame's ticks; false on the third.
  bool Update(double dt) override;

  float length;
  D3DCOLOR colour;
  float rotation;
  float height;
  std::int32_t glints = 0;
};

// The colours a knife recipe derives from C, red, green and blue kept (integer divisions of C's
// alpha A): the rings at A / 2, the flashes at 4 (A / 5), the glints at 3 (A / 5).
D3DCOLOR KnifeRingColour(D3DCOLOR colour);
D3DCOLOR KnifeFlashColour(D3DCOLOR colour);
D3DCOLOR KnifeGlintColour(D3DCOLOR colour);

// Two "hit1" flashes of 0.2 s growing to (size, size) in the colour, the second 0.05 s after the
// first, both `delay` late.
void SpawnKnifeFlashes(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double delay);

// The knife's core burst without its glints: a ball ring, three "circle_30" rings, a hit ring at
// half C's alpha and 32 "ball_02" sparks in C, all `delay` late. Each spark draws its elevation,
// its azimuth, r (its reach 0.8 s sqrt r) and g (its size 0.15 + 1.05 g), then, when
// `random_start` is set, a start delay of up to 0.2 s (on top of `delay`).
void SpawnKnifeBurst(const D3DXVECTOR3& position, D3DCOLOR colour, float scale, double delay, bool random_start);

// Three "circle_11" rings 0.05 s apart and two "circle_04" rings 0.08 s apart, all `delay` late.
void SpawnKnifeRings(const D3DXVECTOR3& position, float scale, double delay);

// Two rings of "circle_11" rings, two "hit1" flashes, a hit flash, the glints (turned by -0.1,
// 7.5 s' long, s' = 0.8 s) and the sounds "ef908" and "sb020". Id 157 (C = 0xc8643296).
void MakeKnifeSkill_157(const D3DXVECTOR3* position, D3DCOLOR colour, float scale);
// MakeKnifeSkill_157 in 0xc86464c8. Ids 203, 250 and 303.
void MakeKnifeSkill_203(const D3DXVECTOR3* position, float scale);
// The core burst in C and glints `length` long turned by R; no sound. Id 435 runs it twice.
void MakeKnifeSkill_435(const D3DXVECTOR3* position, D3DCOLOR colour, float scale, float length, float rotation);
// The knife rings, the sounds "ef909", "ef933", "ef044" and "ef703", then MakeKnifeSkill_435 with
// glints 7.5 s long. Ids 65 (C = 0xc86464c8, s = 7.0 whatever the request asks, R = 0) and 725.
void MakeKnifeSkill_65(const D3DXVECTOR3* position, D3DCOLOR colour, float scale, float rotation);
// MakeKnifeSkill_65 turned by `degrees` (a negative angle counts from 360; a negative mirror
// takes 360 minus it), in 0xc86464c8 (ids 204, 251, 304) or 0xdcc85032 (id 724).
void MakeKnifeSkill_204(const D3DXVECTOR3* position, float scale, float degrees, float mirror);
void MakeKnifeSkill_724(const D3DXVECTOR3* position, float scale, float degrees, float mirror);
// The angle MakeKnifeSkill_204 and MakeKnifeSkill_724 turn by, in degrees.
float KnifeSkillDegrees(float degrees, float mirror);
// Six rounds of "circle_11" and "circle_02" rings, four "circle_04" rings, MakeKnifeSkill_435
// twice in 0xc8643296 turned by -(pi / 2 + 0.1), and six sounds. Ids 159, 243, 376 and 398.
void MakeKnifeSkill_159(const D3DXVECTOR3* position, float scale);
// The rings of MakeKnifeSkill_159, then twice a ball spray, a circle wave and a hit ring in red,
// and six sounds. Id 727.
void MakeParticles_727(const D3DXVECTOR3* position, float scale);
// The core burst in 0xc86464c8, everything `delay` late with no random start delays; no glints.
// Id 658 runs it in three waves 0.15 s apart.
void MakeParticles_658(const D3DXVECTOR3* position, float scale, double delay);

}  // namespace tovrane::efEffect
