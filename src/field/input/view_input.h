// Turning mouse, keyboard and pad input into changes of the field camera (orbit, tilt, zoom) and
// into movement directions on the ground, relative to the camera. The helpers read the input
// record as the frame loop refreshed it for this frame and change the camera of the current
// field settings. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// A drag of the mouse over the field, owned by the caller; zero at start.
struct MouseOrbitState {
  bool dragging = false;
  std::int32_t last_x = 0;  // client pixels
  std::int32_t last_y = 0;
  float pending_zoom = 0.0f;  // wheel zoom still to run, at 100 units a second
};

// A movement pair, steps of 1000 per key.
struct MoveInput {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Right drag: orbit (a quarter degree a pixel) and tilt (an eighth); middle drag or left and
// right together: zoom; the wheel: 5 units a notch. True when the camera changed.
bool UpdateMouseOrbit(MouseOrbitState& state, double dt);
// Arrows (with `turn`): tilt 25 and orbit 90 degrees a second; Page Up and Down (with `zoom`):
// 100 units a second. True when the camera changed.
bool UpdateKeyOrbit(double dt, bool turn, bool zoom);
// True without a mouse; false while the wheel moved or a mouse button is held.
bool IsMouseIdle();
// True when the mouse moved along both axes in this frame.
bool MouseMovedBothAxes();
// The horizontal unit direction on the ground from the point toward the mouse cursor; the zero
// vector when the main window has no client area.
D3DXVECTOR3* GetCursorGroundDirection(D3DXVECTOR3* out, const D3DXVECTOR3& point);
// The stick (beyond its dead zone) and the arrow and keypad keys as a movement pair; null when
// there is no movement.
MoveInput* ReadMoveInput(MoveInput* out);
// The horizontal unit direction of a movement pair, relative to the camera.
D3DXVECTOR3* MoveInputToGround(D3DXVECTOR3* out, std::int32_t x, std::int32_t y);

}  // namespace tovrane
