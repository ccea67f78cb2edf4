// CThunderBall: a ball of lightning that, every 0.015 s of its clock, strikes one short volt
// from its centre outwards (reaching further as it grows) and sheds two flickering glows, until
// it has made trunc(life x 35) such steps. What it made lives on by itself. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"

namespace tovrane {

inline constexpr double ThunderBallStep = 0.015;

class CThunderBall final : public CEffect {
 public:
  // Variant 0 gives the volts "thunder_04" and orange glows, others their own texture and blue
  // glows; W scales the volts' width, R the reach (S = R / 18 scales everything).
  static CThunderBall* Create(const D3DXVECTOR3& centre, std::uint8_t variant, double life, float width_factor,
                              float radius);
  // One volt and two glows per step passed; false once the step count reaches trunc(life x 35)
  // (a life of 0 or less, or none: after the first step).
  bool Update(double dt) override;

  double life;
  D3DXVECTOR3 centre;
  float radius;
  float width_factor;
  float scale;
  std::uint32_t spawn_count = 0;
  std::uint8_t flag = 1;
  std::uint8_t variant;

 private:
  CThunderBall(const D3DXVECTOR3& centre, std::uint8_t variant, double life, float width_factor, float radius);
  // The volt and the glows of step i of this update.
  void Strike(std::int32_t i, double dt) const;
};

}  // namespace tovrane
