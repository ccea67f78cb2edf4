// The message windows' open and close fades: the two windows' display states, the fade time
// `window_fade`, the planes' update operation that turns the fade into pivots and colours, the
// window background quad and the overlays. Main thread only.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane {
class D3DPlane;
}

namespace tovrane::script {

inline constexpr float kWindowFadeSeconds = 0.2f;

// The fade value f of 0..1 for the current window (1 - f for a window that is not opening), and
// k = int(f x 255), 0 meaning fully visible.
double window_fade_value();
std::int32_t window_fade_level();

// Close every window (fade of 0.2 s unless `immediate` or window effects are off; `immediate`
// resets the planes at once), open them with a fade, or open them now.
void close_message_window(bool immediate);
void open_message_window();
void open_message_window_now();

// Runs the update operation of both windows' planes once with time 0; a failure is logged with
// the plane's name.
void reset_window_planes();

// The planes' update operation; `user` carries the part: 0 shadow, 1 mask, 2 word (pivot and
// grey), 3 background quad, 5 backdrop colour. Answers 1.
int window_plane_update(D3DPlane* plane, double elapsed, void* user);
// The part number as the planes' user value.
void* window_plane_part(std::intptr_t part);

// The window background colour with its alpha scaled by the fade.
std::uint32_t faded_background_colour();
// The background quad of the current window for part 3 (other parts: nothing).
void draw_window_background(D3DPlane* plane, std::uint32_t colour, std::intptr_t part);
// Every window's overlay plane takes the faded background colour.
void fade_window_overlays();
// The message windows' backdrops and overlays take the current "WndColor" at once (the
// settings dialog changes it while no frame runs).
void ApplyMessageWindowColor();

}  // namespace tovrane::script
