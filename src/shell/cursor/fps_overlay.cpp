// The frame overlay.
#include "shell/cursor/fps_overlay.h"

namespace tovrane::shell {

void DrawFpsOverlay() {}

}  // namespace tovrane::shell
