// The framed menus' per-frame calls; nothing until the framed menus exist.
#include "gui/framed_menu_frame.h"

namespace tovrane::gui {

void AdvanceFramedMenus(double) {}
void DrawFramedMenus() {}
void TrackFramedMenuHover(int, int) {}
void ReleaseFramedMenuTextures() {}

}  // namespace tovrane::gui
