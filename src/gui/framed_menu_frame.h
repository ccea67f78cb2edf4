// The framed menus' part of every frame (the current menu advances, every open menu draws) and
// of the main window's messages.
#pragma once

namespace tovrane::gui {

// Start-up: the default frame pictures from "frame.png" and the interface font at the
// interface font height.
void StartFramedMenus();
void AdvanceFramedMenus(double seconds);
void DrawFramedMenus();
// The main window's messages: the mouse at (x, y) in client pixels hovers over the menus; the
// window's end releases the menus' frame textures.
void TrackFramedMenuHover(int x, int y);
void ReleaseFramedMenuTextures();

}  // namespace tovrane::gui
