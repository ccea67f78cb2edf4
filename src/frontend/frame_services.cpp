// The title, staff roll and system menus' answers to the frame loop: the sprite list advances
// and its undrawn sprites draw, the top-level menus answer from their stack; the disguise
// answers none until it exists.
#include "frontend/frame_services.h"

#include "core/sprite/sprite.h"
#include "frontend/menus/toplevel_menu.h"

namespace tovrane::frontend {

void UpdateAllSprites(const double seconds) { tovrane::UpdateAllSprites(seconds); }
void DrawListedSprites() { tovrane::DrawUndrawnSprites(); }
bool DisguiseActive() { return false; }
bool DisguiseFinalDraw() { return true; }
void RelayoutDisguise() {}
bool TopLevelMenuOpen() { return toplevel_menu_open(); }

}  // namespace tovrane::frontend
