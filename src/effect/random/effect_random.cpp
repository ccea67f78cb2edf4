// The effects' random helpers.
#include "effect/random/effect_random.h"

#include <cmath>
#include <numbers>

#include "effect/channels/random_direction.h"
#include "platform/kernel/float_control.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

// RandomReal at 53-bit precision; the previous control word is put back only when it was read.
double RandomRealAtDoublePrecision(const double low, const double high) {
  unsigned int saved = 0;
  const bool changed = _controlfp_s(&saved, _PC_53, _MCW_PC) == 0;
  const double value = RandomReal(low, high);
  unsigned int ignored = 0;
  if (changed) _controlfp_s(&ignored, saved, _MCW_PC);
  return value;
}

// Each call makes one draw, and the direction helpers below build on it, so their vectors depend
// on how many angles were drawn before.
float RandomAngle() { return random_float({0.0f, 2.0f * std::numbers::pi_v<float>}); }

}  // namespace

double Random01() { return RandomRealAtDoublePrecision(0.0, 1.0); }

double RandomBetween(const double a, const double b) {
  if (a == b) return a;
  // Orders the bounds for RandomReal: (5, 2) and (2, 5) both draw over 2 to 5.
  return a < b ? RandomRealAtDoublePrecision(a, b) : RandomRealAtDoublePrecision(b, a);
}

void RandomDir3(D3DXVECTOR3* const out) {
  // Separate statements fix the draw order, a first, then b; as arguments of one call their order
  // would be unspecified.
  const float a = RandomAngle();
  const float b = RandomAngle();
  // Scaling both horizontal parts by cos a keeps the length at 1; with a at pi / 2 the result is
  // (0, 1, 0) whatever b is.
  const float cos_a = std::cos(a);
  *out = D3DXVECTOR3(std::cos(b) * cos_a, std::sin(a), std::sin(b) * cos_a);
}

D3DXVECTOR3 RandomDirectionFromAngles() {
  // Named first for the same reason as in RandomDir3: a must take the earlier draw.
  const float a = RandomAngle();
  const float b = RandomAngle();
  return DirectionFromAngles(a, b);
}

void RandomDirXZ(D3DXVECTOR3* const out) {
  const float x = RandomAngle();
  *out = D3DXVECTOR3(std::cos(x), 0.0f, std::sin(x));
}

float EaseFlicker(const double t) { return (xorshift128_next() & 1u) ? 0.0f : static_cast<float>(t); }

}  // namespace tovrane::efEffect
