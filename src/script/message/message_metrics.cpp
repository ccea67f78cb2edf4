// The scene metrics from the shell's screen record, and the lengths that follow from a font height.
#include "script/message/message_metrics.h"

#include <cmath>
#include <optional>

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"

namespace tovrane::script {

namespace {

// trunc(12483.65 x^0.001) - 12500: a height's rise, which the font sizes in use keep small; a
// height of 0 or below gives -12500 (its power is 0, or not a number).
std::int32_t Rise(const double height) {
  return clamp_to_int32(std::int64_t{saturate_to_int32(12483.65 * std::pow(height, 0.001))} - 12500);
}

}  // namespace

MessageGeometry message_geometry(const std::int32_t font_height) {
  // Text layout asks for one height over and over (each run of a page); its powers cost.
  struct Known {
    std::int32_t font_height;
    MessageGeometry geometry;
  };
  thread_local std::optional<Known> last;
  if (last && last->font_height == font_height) return last->geometry;
  MessageGeometry g;
  g.line = saturate_to_int32(1.1 * font_height);
  g.pitch = saturate_to_int32(1.45 * g.line);
  g.reading = clamp_to_int32(std::int64_t{4} * g.line / 9);
  g.reading_room = Rise(g.reading);
  g.plate_lift = Rise(1.1 * font_height);
  last = Known{font_height, g};
  return g;
}

std::int32_t MessageGeometry::upper_window_bottom(const std::int32_t visual_top) const {
  return pixel_sum(visual_top, pixel_product(4, pitch), pitch / 2, -(line / 2), pixel_product(3, line));
}

MessageMetrics message_metrics() {
  MessageMetrics m;
  m.scale = ShellState().screen_scale;
  m.base = ShellGlobals().StandardTextHeight;
  const MessageGeometry g = message_geometry(m.base);
  m.line = g.line;
  m.pitch = g.pitch;
  m.scene = ShellGlobals().ScreenRect;
  m.width = ShellState().client_width;
  m.height = ShellState().client_height;
  return m;
}

}  // namespace tovrane::script
