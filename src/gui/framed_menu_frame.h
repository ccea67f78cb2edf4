// The framed menus' part of every frame: the current menu advances, every open menu draws.
// Nothing happens until the framed menus exist.
#pragma once

namespace tovrane::gui {

void AdvanceFramedMenus(double seconds);
void DrawFramedMenus();

}  // namespace tovrane::gui
