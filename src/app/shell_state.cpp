// The shell's shared state and the geometry that follows from the client size.
#include "app/shell_state.h"

#include <algorithm>

#include "device/d3d/shell_globals.h"

namespace tovrane {

// Holds one record, built on first use, and derives the drawing area from the client size by
// fitting the logical screen inside it.
ShellStateRecord& ShellState() {
  static ShellStateRecord state;
  return state;
}

void SetClientSize(const int width, const int height) {
  ShellStateRecord& state = ShellState();
  state.client_width = width;
  state.client_height = height;
  // The smaller ratio keeps the whole picture visible: a 1920 x 1200 client gives min(1.5, 1.67) =
  // 1.5, so a 1920 x 1080 screen with its top at 60.
  const double scale = std::min(width / static_cast<double>(LogicalScreenWidth),
                                height / static_cast<double>(LogicalScreenHeight));
  state.screen_scale = scale;

  const int screen_width = static_cast<int>(LogicalScreenWidth * scale);
  const int screen_height = static_cast<int>(LogicalScreenHeight * scale);
  const int left = (width - screen_width) / 2;  // integer division truncates toward zero
  const int top = (height - screen_height) / 2;
  RECT& rect = ShellGlobals().ScreenRect;
  rect = RECT{left, top, left + screen_width, top + screen_height};
  // A client height of 0 gives a screen height of 0, which must not be divided by.
  state.screen_aspect = screen_height != 0 ? screen_width / static_cast<double>(screen_height) : 0.0;
  ShellGlobals().StandardTextHeight = static_cast<std::int32_t>(scale * 25);
}

}  // namespace tovrane
