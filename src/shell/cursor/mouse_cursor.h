// The game's mouse cursor: the shape the screens request, drawn as the device's hardware colour
// cursor or as a software picture on top of the frame, and the glide of the system pointer
// toward a target.
#pragma once

namespace tovrane::shell {

// The per-frame update of the cursor's shape, image and animation; 1 when it is up to date.
int UpdateMouseCursor(double seconds);
// The per-frame glide of the pointer toward its target.
void GlideCursor(double seconds);
// Draws the software cursor picture at the pointer (outside dialog-box mode).
void DrawSoftwareCursor();

}  // namespace tovrane::shell
