// The title, staff roll and system menus' answers to the frame loop: the sprite list advances
// and its undrawn sprites draw, the active window disguise draws and lays itself out, the
// top-level menus answer from their stack.
#include "frontend/frame_services.h"

#include "core/sprite/sprite.h"
#include "frontend/disguise/disguise.h"
#include "frontend/menus/toplevel_menu.h"

namespace tovrane::frontend {

void UpdateAllSprites(const double seconds) { tovrane::UpdateAllSprites(seconds); }
void DrawListedSprites() { tovrane::DrawUndrawnSprites(); }
bool DisguiseActive() { return active_disguise() != nullptr; }
bool DisguiseFinalDraw() {
  TDISGUISE* active = active_disguise();
  return active ? active->Present() : true;
}
void RelayoutDisguise() {
  if (TDISGUISE* active = active_disguise()) active->OnPlacement();
}
bool TopLevelMenuOpen() { return toplevel_menu_open(); }

}  // namespace tovrane::frontend
