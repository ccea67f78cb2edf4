// The blunt hits' lightning volt, waiting for its class.
#include "effect/classes/hits/upper_hit_elements.h"

namespace tovrane::efEffect {

CEffect* SpawnHitVolt(float /*angle*/, float /*length*/, const D3DXVECTOR3& /*base*/, float /*width*/,
                      double /*start_clock*/) {
  return nullptr;
}

}  // namespace tovrane::efEffect
