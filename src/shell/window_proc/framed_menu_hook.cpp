// The framed menus' look at the main window's messages: their frame textures go with the
// window, and the mouse's moves drive their hovering.
#include "gui/framed_menu_frame.h"
#include "platform/windows/messages.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/window_proc/main_window_proc.h"

namespace tovrane::shell {

int FramedMenuMessageHook(UINT message, WPARAM, LPARAM lParam) {
  static LPARAM last_position = -1;
  if (message == WM_DESTROY) {
    gui::ReleaseFramedMenuTextures();
  } else if (message == WM_MOUSEMOVE && lParam != last_position) {
    last_position = lParam;
    ApplyCursorShape(kShapeNormal);
    gui::TrackFramedMenuHover(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  }
  return 0;
}

}  // namespace tovrane::shell
