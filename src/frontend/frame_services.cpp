// The title, staff roll and system menus' answers to the frame loop; none until they exist.
#include "frontend/frame_services.h"

namespace tovrane::frontend {

void UpdateAllSprites(double) {}
void DrawListedSprites() {}
bool DisguiseActive() { return false; }
bool DisguiseFinalDraw() { return true; }
void RelayoutDisguise() {}
bool TopLevelMenuOpen() { return false; }

}  // namespace tovrane::frontend
