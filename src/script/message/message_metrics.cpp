// The scene metrics from the shell's screen record.
#include "script/message/message_metrics.h"

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"

namespace tovrane::script {

std::int32_t line_height_of(const std::int32_t base) { return static_cast<std::int32_t>(base * 1.1); }
std::int32_t line_pitch_of(const std::int32_t line) { return static_cast<std::int32_t>(line * 1.45); }

MessageMetrics message_metrics() {
  MessageMetrics m;
  m.scale = ShellState().screen_scale;
  m.base = ShellGlobals().StandardTextHeight;
  m.line = line_height_of(m.base);
  m.pitch = line_pitch_of(m.line);
  m.scene = ShellGlobals().ScreenRect;
  m.width = ShellState().client_width;
  m.height = ShellState().client_height;
  return m;
}

}  // namespace tovrane::script
