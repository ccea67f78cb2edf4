// The mouse cursor.
#include "shell/cursor/mouse_cursor.h"

namespace tovrane::shell {

int UpdateMouseCursor(double) { return 0; }
void GlideCursor(double) {}
void DrawSoftwareCursor() {}

}  // namespace tovrane::shell
