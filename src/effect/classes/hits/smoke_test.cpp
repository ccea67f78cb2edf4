// The smoke fountain: puffs from random points between three sizes and one unit from its
// position, drifting up and outwards.
#include "effect/classes/hits/smoke_test.h"

#include <cmath>
#include <numbers>

#include "effect/channels/random_direction.h"
#include "effect/particles/spawners.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

// Turns running clock time into whole ticks and spawns one smoke trio per tick at a random point
// around the position. The setters only store values that Update reads, so a change shows in the
// puffs spawned from then on. The constructor loads the texture into the list that the destructor
// clears.
constexpr std::int32_t kLayer = 16;
constexpr double kPeriod = 0.06;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float Uniform() { return random_float({0.0f, 1.0f}); }

}  // namespace

CSmokeTest::CSmokeTest(const D3DXVECTOR3& at, const float size) : CEffect(kLayer, 1, 1, 0.0, 0), size(size) {
  position = at;
  resources.LoadTexture(u"smoke_00");
}

CSmokeTest::~CSmokeTest() { resources.Clear(); }

void CSmokeTest::SetPosition(const D3DXVECTOR3* new_position) { position = *new_position; }
void CSmokeTest::SetFloat(const float value) { size = value; }
void CSmokeTest::SetInt(const std::int32_t value) { colour = static_cast<std::uint32_t>(value); }
void CSmokeTest::SetFlag(const std::int32_t value) { opacity = value; }

bool CSmokeTest::Update(const double dt) {
  if (opacity == 0) return true;
  const double period = kPeriod / rate;
  // Counts the period boundaries crossed in the last dt: at rate 1, a step from 0.1 to 0.2 s gives
  // 3 - 1 = 2. Ticks that pass while the opacity is 0 are not made up.
  const double ticks = std::floor(clock / period) - std::floor((clock - dt) / period);
  const std::uint32_t alpha = ((colour >> 24) * static_cast<std::uint32_t>(opacity) / 255u) & 0xFFu;
  const D3DCOLOR puff_colour = (colour & 0x00FFFFFFu) | (alpha << 24);
  for (double k = 0; k < ticks; ++k) {
    const float elevation = kTwoPi * Uniform();
    const float azimuth = kTwoPi * Uniform();
    const D3DXVECTOR3 direction = DirectionFromAngles(azimuth, elevation);
    // At size 0.1 this runs from 0.3 to 1; above a size of 1/3 it runs downward, from 1.5 to 1 at
    // size 0.5.
    const float distance = 3.0f * size + Uniform() * (1.0f - 3.0f * size);
    const D3DXVECTOR3 start = position + direction * distance;
    const float puff = (1.0f + Uniform()) * size;
    // The sideways part is minus half the start's offset: an offset of 0.8 in x gives -0.4.
    const D3DXVECTOR3 drift(-0.5f * distance * direction.x, 3.0f + 2.0f * Uniform(), -0.5f * distance * direction.z);
    SpawnSmokeTrio(start, puff_colour, puff, &drift, 0.0, rate);
  }
  return true;
}

CSmokeTest* CreateSmokeTest(const D3DXVECTOR3& position, const float size) { return new CSmokeTest(position, size); }

}  // namespace tovrane::efEffect
