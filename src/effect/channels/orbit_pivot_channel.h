// The pivot channel of the wind swirls: the quad's pivot runs round a circle, so the quad circles
// its own position while it grows and turns.
#pragma once

#include "effect/channels/channels.h"

namespace tovrane::efEffect {

// With e = the easing of clock / life: the angle a runs from start[0] to start[1] (the pivot's
// start value holds the start and end angle), the radius q from x1[0] to x1[1], and the pivot
// becomes (q sin a, -q cos a). Always true.
bool TrackOrbitPivot2(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                      const float* x2);

}  // namespace tovrane::efEffect
