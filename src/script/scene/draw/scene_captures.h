// The scene drawn and captured into a layer: `_capture` and the cross-fade. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

// `_capture`: the scene drawn, then captured into a layer; an interval above 0 keeps it live.
void capture_command(const std::u16string& name, const std::u16string& source, std::int32_t priority, float scale,
                     double interval);

// The old picture as "FADE" over the new scene, fading out over `duration` seconds and then
// removing itself. 0 when the capture cannot be made.
int cross_fade(double duration);

}  // namespace tovrane::script
