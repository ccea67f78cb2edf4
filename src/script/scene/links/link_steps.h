// What the links' source files (links*.cpp, link_input.cpp) share: the play flags, the shake
// amplitudes and cursor shapes of the presentation, and the reset of the pointer glide. Not for
// other callers.
#pragma once

#include <cstdint>

namespace tovrane::script {

inline constexpr std::uint32_t kPlayOnce = 9;      // shown and playing
inline constexpr std::uint32_t kPlayLooping = 25;  // shown, playing and looping
inline constexpr float kLinkRestShake = 0.5f;      // a layer link at rest
inline constexpr float kLinkHoverShake = 3.0f;     // a layer link hovered
inline constexpr int kCursorNormal = 1;
inline constexpr int kCursorPointing = 2;

// The pointer glide stopped (no target, not gliding) with the links' follow state.
void reset_link_glide(int follow);

}  // namespace tovrane::script
