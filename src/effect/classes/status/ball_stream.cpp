// The rising ball sparks: nothing yet (see the header).
#include "effect/classes/status/ball_stream.h"

namespace tovrane::efEffect {

void SpawnBallStream(const D3DXVECTOR3& /*position*/, D3DCOLOR /*colour*/, float /*radius*/, std::int32_t /*layer*/,
                     double /*start_delay*/) {}

}  // namespace tovrane::efEffect
