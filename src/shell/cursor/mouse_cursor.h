// The game's mouse cursor: the shape the screens request, drawn from the picture of the current
// cursor record as the device's hardware colour cursor ("HW Cursor") or as a software picture
// on top of the frame ("SW Cursor"); the system arrow for the record "*" or without a table.
// Also the glide of the system pointer toward a target. Main thread only.
#pragma once

#include "platform/kernel/types.h"

class D3DFont;
namespace tovrane {
class D3DPlane;
class D3DTexture;
}  // namespace tovrane

namespace tovrane::shell {

inline constexpr int kShapeNone = 0;
inline constexpr int kShapeNormal = 1;
inline constexpr int kShapeRefresh = 4;  // refreshes at once and uses column 0

struct MouseCursorState {
  int requested_shape = kShapeRefresh;
  int applied_shape = kShapeRefresh;
  int applied_image = -1;
  int applied_row = 0;
  double clock = 0.0;                 // seconds of animation
  D3DPlane* sheet = nullptr;          // the loaded picture
  D3DPlane* hardware = nullptr;       // one frame for the device's cursor
  int hardware_wanted = 1;            // the requested visibility
  int hardware_shown = 0;
  D3DTexture* software = nullptr;     // one frame drawn by the frame loop
};
MouseCursorState& MouseCursor();

// 4 refreshes at once; any other shape is taken up by the next frame.
void ApplyCursorShape(int shape);
// The per-frame update of shape, image and animation; 1 when the cursor is up to date.
int UpdateMouseCursor(double seconds);
void ShowHardwareCursor(bool show, bool force);
void ReleaseCursorResources();
// "HWCursor" is on and the device draws colour cursors.
bool HardwareCursorUsable();
// The per-frame glide of the pointer toward its target.
void GlideCursor(double seconds);
// Draws the software cursor picture at the pointer (outside dialog-box mode).
void DrawSoftwareCursor();
// The pointer in client coordinates (screen coordinates when they are the same).
POINT PointerPosition();

}  // namespace tovrane::shell
