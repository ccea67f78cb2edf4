// What the frame loop and the main window ask of the title, staff roll and system menus: the sprite animations,
// the window disguise and the open top-level menus.
#pragma once

namespace tovrane::frontend {

// Advances every listed sprite animation (a zero time only resets their per-frame state).
void UpdateAllSprites(double seconds);
// Draws every listed sprite that nobody drew in this frame and that has its frame data and
// its draw bit, and marks it drawn.
void DrawListedSprites();
// True while a window disguise is shown.
bool DisguiseActive();
// The active disguise's drawing before the scene ends; true when the frame is to be presented.
bool DisguiseFinalDraw();
// Lays the active disguise out again (after a DPI change of the main window).
void RelayoutDisguise();
// True while a top-level menu is open.
bool TopLevelMenuOpen();

}  // namespace tovrane::frontend
