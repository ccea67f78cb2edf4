// The glide of the system pointer toward a target, in steps of 1/60 s. The glide ends at the
// target, when automatic moving is off, or at the user's second move against it.
#include <cmath>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/windows.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/window/screen_mode.h"

namespace tovrane::shell {
namespace {

constexpr double kGlideStep = 1.0 / 60.0;

// One coordinate's step: a part of the way, or the rest when that part is under a pixel.
double StepToward(const double current, const int target, const int speed) {
  const double step = (target - current) / speed;
  return std::fabs(step) < 1.0 ? target : current + step;
}

// One 1/60 s step; false when the glide ended.
bool GlideStep() {
  CursorGlideState& g = CursorGlide();
  const POINT pointer = PointerPosition();
  if (pointer.x == g.target_x && pointer.y == g.target_y) return false;
  if (g.current_x >= 0) {
    const bool moved = pointer.x != static_cast<LONG>(std::nearbyint(g.current_x)) ||
                       pointer.y != static_cast<LONG>(std::nearbyint(g.current_y));
    if (moved && ++g.deviations >= 2) return false;
  } else {
    g.current_x = pointer.x;
    g.current_y = pointer.y;
  }
  // A speed below 1 would move past the target (or divide by zero): it jumps.
  const int speed = Settings().CursorSpeed < 1 ? 1 : Settings().CursorSpeed;
  g.current_x = StepToward(g.current_x, g.target_x, speed);
  g.current_y = StepToward(g.current_y, g.target_y, speed);
  POINT p{static_cast<LONG>(std::nearbyint(g.current_x)), static_cast<LONG>(std::nearbyint(g.current_y))};
  if (!ScreenIsClient()) ClientToScreen(ShellGlobals().MainWindow, &p);
  SetCursorPos(p.x, p.y);
  return true;
}

}  // namespace

void GlideCursor(const double seconds) {
  CursorGlideState& g = CursorGlide();
  if (g.target_x < 0) return;
  if (Settings().CursorAutoMove == 0) {
    EndCursorGlide();
    return;
  }
  g.accumulated += seconds;
  while (g.accumulated >= kGlideStep) {
    g.accumulated -= kGlideStep;
    if (!GlideStep()) {
      EndCursorGlide();
      return;
    }
  }
}

}  // namespace tovrane::shell
