// The message windows' open and close fades and the planes' update operation.
#include "script/message/window_fade.h"

#include <algorithm>

#include "app/settings/settings_values.h"
#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/message/window_fonts.h"
#include "script/state/scene_state.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

// Turns one remaining fade time and the windows' states into what the planes show. State 2 is an
// open or opening window; with two windows, state 1 marks one that closed and comes back at the
// next opening, and 0 one that does not. Opening and closing set the states first and then the
// time; the planes' update operation derives pivots, greys and background alpha from both whenever
// it runs. The fade value is read from the current window alone, so both windows fade together.
constexpr float kGradientHeight = 32.0f;

bool TwoWindows() { return scene_state().flags.MultiMsg == 1; }

bool EffectsOn() { return Settings().AdvEffectEnable != 0; }

D3DCOLOR WithFadeAlpha(const D3DCOLOR colour, const std::uint32_t alpha) {
  // Replaces the old alpha. Without the limit, 256 shifted by 24 would drop out of the 32 bits and
  // turn an opaque colour transparent.
  return (colour & 0x00FFFFFFu) | (std::min<std::uint32_t>(alpha, 255) << 24);
}

void RunUpdate(D3DPlane* plane) {
  if (!plane || !plane->callback) return;
  // A callback answer of 0 means failure and gets logged; any other value ends here.
  if (plane->callback(plane, 0.0, plane->user_data) != 0) return;
  LogPrintfW(u"%s: %s \"%s\"", u"", u"E_FAIL", plane->name ? plane->name : u"no name");
}

}  // namespace

// With 0.05 s of the 0.2 s left, an opening window gives 0.25 and a closing one 0.75. At time 0 an
// open window gives 0 and a closed one 1, which is how the resting states stay right without a
// separate flag.
double window_fade_value() {
  double f = scene_state().window_fade / kWindowFadeSeconds;
  if (current_message_window().state != 2) f = 1.0 - f;
  return std::clamp(f, 0.0, 1.0);
}

// Truncates, so 0.5 gives 127. The clamped value keeps the level within 0..255, and the
// subtractions from 255 in this file rely on that.
std::int32_t window_fade_level() { return static_cast<std::int32_t>(window_fade_value() * 255.0); }

void close_message_window(const bool immediate) {
  auto& windows = message_windows();
  if (TwoWindows()) {
    // Read before the loop, since the loop changes the current window's state too.
    const bool opening = current_message_window().state == 2;
    for (MessageWindow& w : windows) {
      // Closing from an open current window marks the open windows 1 and clears the rest to 0. If
      // the current window is already closed, windows in state 1 keep their mark for the next
      // opening.
      if (w.state == 2)
        w.state = 1;
      else if (opening)
        w.state = 0;
    }
  } else {
    for (MessageWindow& w : windows) w.state = 0;
  }
  scene_state().window_fade = immediate || !EffectsOn() ? 0.0f : kWindowFadeSeconds;
  // Comes last, because the update operation reads the states and the fade time set above.
  if (immediate) reset_window_planes();
}

void open_message_window() {
  for (MessageWindow& w : message_windows())
    if (w.state == 1) w.state = TwoWindows() ? 2 : 0;
  // Set whatever the loop did, so the current window opens even from state 0.
  current_message_window().state = 2;
  scene_state().window_fade = EffectsOn() ? kWindowFadeSeconds : 0.0f;
}

void open_message_window_now() {
  open_message_window();
  // Overrides the time just set by the opening, so the planes reset below already show the
  // finished state.
  scene_state().window_fade = 0.0f;
  reset_window_planes();
}

void reset_window_planes() {
  for (MessageWindow& w : message_windows()) {
    for (const auto& plane : w.text_planes) RunUpdate(plane.get());
    RunUpdate(w.background_plane.get());
  }
}

void* window_plane_part(const std::intptr_t part) { return reinterpret_cast<void*>(part); }

std::uint32_t faded_background_colour() {
  const D3DCOLOR colour = Settings().WndColor;
  // Scales the setting's own alpha: 128 at level 127 becomes 128 * 128 / 255 = 64. The largest
  // product is 255 * 255, well inside 32 bits.
  const std::uint32_t alpha = (colour >> 24) * static_cast<std::uint32_t>(255 - window_fade_level()) / 255u;
  return WithFadeAlpha(colour, alpha);
}

int window_plane_update(D3DPlane* const plane, double /*elapsed*/, void* const user) {
  const auto part = reinterpret_cast<std::intptr_t>(user);
  if (!plane) return 1;
  if (part >= 0 && part <= 2) {
    const float shift = static_cast<float>(4.0 * window_fade_value());
    // The shadow moves opposite to the mask and word, by up to 4 units each. Halfway through, the
    // shadow's pivot is -2 and the others' is 2.
    plane->pivot[0] = plane->pivot[1] = part == 0 ? -shift : shift;
    const auto grey = static_cast<std::uint32_t>(255 - window_fade_level());
    // The multiplication copies the grey into red, green and blue: 0x80 becomes 0xFF808080.
    plane->color = 0xFF000000u | grey * 0x010101u;
    // The flags tell the plane that its position and colour were changed directly; both are needed
    // because both were written.
    plane->flags |= PlanePositionsChanged | PlaneColorChanged;
  } else if (part == 3) {
    draw_window_background(plane, faded_background_colour(), part);
  } else if (part == 5) {
    plane->color = faded_background_colour();
    plane->flags |= PlaneColorChanged;
  }
  return 1;
}

void draw_window_background(D3DPlane* const plane, const std::uint32_t colour, const std::intptr_t part) {
  if (part != 3 || !plane) return;
  window_font_ensure();
  const MessageWindow& w = current_message_window();
  const MessageMetrics m = message_metrics();
  const float left = static_cast<float>(m.scene.left), right = static_cast<float>(m.scene.right);
  const float top = static_cast<float>(std::min(w.point[1].y, w.point[2].y));
  const bool upper = TwoWindows() && current_window_index() == 1;
  const float bottom =
      static_cast<float>(upper ? message_geometry(m.base).upper_window_bottom(m.scene.top) : m.scene.bottom);
  // The same colour with zero alpha, so the top band fades in transparency without shifting in
  // hue.
  const D3DCOLOR clear = WithFadeAlpha(colour, 0);
  const float band = top + kGradientHeight;
  // Three rows of left and right vertices form one strip: from clear to full colour over the first
  // 32 pixels, then full colour down to the bottom.
  const ScreenVertex v[6] = {{left, top, 0, 1, clear, 0, 0},   {right, top, 0, 1, clear, 0, 0},
                             {left, band, 0, 1, colour, 0, 0}, {right, band, 0, 1, colour, 0, 0},
                             {left, bottom, 0, 1, colour, 0, 0}, {right, bottom, 0, 1, colour, 0, 0}};
  plane->CreateVB(D3DPT_TRIANGLESTRIP, PlaneFvfTex1, v, 6, 0, D3DPOOL_SYSTEMMEM);
}

void fade_window_overlays() {
  const D3DCOLOR colour = faded_background_colour();
  for (MessageWindow& w : message_windows()) {
    if (!w.overlay_plane) continue;
    w.overlay_plane->color = colour;
    w.overlay_plane->flags |= PlaneColorChanged;
  }
}

void ApplyMessageWindowColor() {
  for (MessageWindow& w : message_windows()) RunUpdate(w.background_plane.get());
  fade_window_overlays();
}

}  // namespace tovrane::script
