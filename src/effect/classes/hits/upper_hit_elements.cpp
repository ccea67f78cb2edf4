// The blunt hits' smoke puff and lightning volt, waiting for their classes.
#include "effect/classes/hits/upper_hit_elements.h"

namespace tovrane::efEffect {

void SpawnHitPuff(const D3DXVECTOR3& /*position*/, float /*radius*/, D3DCOLOR /*colour*/) {}

CEffect* SpawnHitVolt(float /*angle*/, float /*length*/, const D3DXVECTOR3& /*base*/, float /*width*/,
                      double /*start_clock*/) {
  return nullptr;
}

}  // namespace tovrane::efEffect
