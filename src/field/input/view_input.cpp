// The field view's input helpers: the mouse and key orbits of the field camera and the movement
// directions on the ground.
#include "field/input/view_input.h"

#include <cmath>
#include <cstdlib>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "field/objects/current_field_setting.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"

namespace tovrane {
namespace {

// Turns the input record of the frame into camera changes and ground directions. The two orbit
// functions work on a copy of the current setting's camera, write it back and report whether it
// differs. ReadMoveInput gives a pair that MoveInputToGround can turn into a direction; it and the
// cursor direction both end in TurnToGround, so they follow the camera's yaw. What has to last
// from frame to frame, the drag and the unfinished wheel zoom, is in the caller's MouseOrbitState.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kWheelNotch = 5.0f;
constexpr double kWheelZoomRate = 100.0;
constexpr double kTiltRate = 0.4363323;    // 25 degrees a second
constexpr double kOrbitRate = 1.5707964;   // a quarter turn a second
constexpr double kKeyZoomRate = 100.0;
constexpr std::int32_t kStickDeadZone = 500;
constexpr std::int32_t kKeyStep = 1000;

enum MouseButton { kLeft = 0, kRight = 1, kMiddle = 2 };

// The high bit of the state byte marks a key or button as down.
bool Held(const BYTE state) { return (state & 0x80) != 0; }

// An exact comparison: a step too small to alter the stored float counts as no change.
bool Changed(const SFieldCamera& a, const SFieldCamera& b) {
  return a.target != b.target || a.axis != b.axis || a.angle != b.angle || a.zoom != b.zoom;
}

// The cursor in the main window's client pixels (screen pixels while the device runs full screen).
POINT CursorInClient() {
  POINT cursor{};
  GetCursorPos(&cursor);
  const D3DApplication* const app = GetD3DApplication();
  const bool full_screen = app && app->device && !app->present_parameters.Windowed;
  if (!full_screen && ShellGlobals().MainWindow) ScreenToClient(ShellGlobals().MainWindow, &cursor);
  return cursor;
}

// Without a main window the rectangle stays empty, so Inside rejects every point and no drag can
// start.
RECT MainClientRect() {
  RECT client{};
  if (ShellGlobals().MainWindow) GetClientRect(ShellGlobals().MainWindow, &client);
  return client;
}

bool Inside(const RECT& rect, const POINT& point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The camera's yaw as its view's right vector gives it; 0 without a device.
float ViewYaw() {
  // _11 and _31 are the x and z of the view's right vector. For a right vector of (0, 0, 1) the
  // yaw is 90 degrees, and TurnToGround takes (1, 0, 0) to (0, 0, 1), the camera's right.
  const D3DApplication* const app = GetD3DApplication();
  return app ? std::atan2(app->view._31, app->view._11) : 0.0f;
}

// d turned about the vertical axis against the camera's yaw, flat on the ground.
D3DXVECTOR3* TurnToGround(D3DXVECTOR3* out, const D3DXVECTOR3& d) {
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, -ViewYaw());
  D3DXVec3TransformNormal(out, &d, &turn);
  out->y = 0.0f;
  return out;
}

// Spreads the wheel zoom over frames. With 5 pending and dt 0.016 a frame moves 1.6: 3.4, 1.8 and
// 0.2 remain, then the fourth frame adds the last 0.2.
void RunPendingZoom(MouseOrbitState& state, SFieldCamera& camera, const double dt) {
  if (state.pending_zoom == 0.0f) return;
  const auto amount = static_cast<float>(dt * kWheelZoomRate);
  // The last step takes just the remainder; a full one would overshoot and leave a rest of the
  // opposite sign.
  if (amount > std::fabs(state.pending_zoom)) {
    camera.zoom += state.pending_zoom;
    state.pending_zoom = 0.0f;
  } else if (state.pending_zoom < 0.0f) {
    camera.zoom -= amount;
    state.pending_zoom += amount;
  } else {
    camera.zoom += amount;
    state.pending_zoom -= amount;
  }
}

}  // namespace

bool UpdateMouseOrbit(MouseOrbitState& state, const double dt) {
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return false;
  SFieldCamera& live = CurrentFieldSetting().camera;
  const SFieldCamera before = live;
  SFieldCamera camera = live;
  const BYTE* const now = in->mouse_state.buttons;
  const BYTE* const then = in->previous_mouse.buttons;
  const POINT cursor = CursorInClient();
  bool pressed = false;
  for (const int b : {kLeft, kRight, kMiddle}) pressed = pressed || (Held(now[b]) && !Held(then[b]));
  // Only a fresh press inside the client area starts a drag, which may then go on outside it. A
  // further press there during a drag sets the start position anew.
  if (pressed && Inside(MainClientRect(), cursor)) {
    state.dragging = true;
    state.last_x = cursor.x;
    state.last_y = cursor.y;
  }
  const bool right_released = !Held(now[kRight]) && Held(then[kRight]);
  // Releasing the right button ends the drag even while another is held; only a new press starts
  // it again.
  if (right_released || !(Held(now[kLeft]) || Held(now[kRight]) || Held(now[kMiddle]))) state.dragging = false;
  if (state.dragging) {
    // 40 pixels to the right add 10 degrees to axis, 40 down add 5 to angle.
    if (Held(now[kRight]) && !Held(now[kLeft])) {
      camera.axis += static_cast<float>(cursor.x - state.last_x) * kRadiansPerDegree * 0.25f;
      camera.angle += static_cast<float>(cursor.y - state.last_y) * kRadiansPerDegree * 0.125f;
      state.last_x = cursor.x;
      state.last_y = cursor.y;
    }
    // With right and middle held, the orbit above has already moved last_y to the cursor, so this
    // zoom step adds nothing.
    if (Held(now[kMiddle]) || (Held(now[kLeft]) && Held(now[kRight]))) {
      camera.zoom += static_cast<float>(cursor.y - state.last_y) * kRadiansPerDegree * 64.0f;
      state.last_x = cursor.x;
      state.last_y = cursor.y;
    }
  }
  // Only the wheel's sign counts, so a frame adds at most one notch; turning back cancels zoom
  // still pending.
  if (in->mouse_state.wheel < 0) state.pending_zoom += kWheelNotch;
  if (in->mouse_state.wheel > 0) state.pending_zoom -= kWheelNotch;
  RunPendingZoom(state, camera, dt);
  live = camera;
  return Changed(camera, before);
}

bool UpdateKeyOrbit(const double dt, const bool turn, const bool zoom) {
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return false;
  SFieldCamera& live = CurrentFieldSetting().camera;
  const SFieldCamera before = live;
  SFieldCamera camera = live;
  // The key array is indexed by virtual-key code.
  const auto held = [&](const UINT vk) { return Held(in->keys[vk]); };
  if (turn) {
    if (held(VK_DOWN)) camera.angle -= static_cast<float>(dt * kTiltRate);
    if (held(VK_UP)) camera.angle += static_cast<float>(dt * kTiltRate);
    if (held(VK_RIGHT)) camera.axis -= static_cast<float>(dt * kOrbitRate);
    if (held(VK_LEFT)) camera.axis += static_cast<float>(dt * kOrbitRate);
  }
  if (zoom) {
    if (held(VK_PRIOR)) camera.zoom -= static_cast<float>(dt * kKeyZoomRate);
    if (held(VK_NEXT)) camera.zoom += static_cast<float>(dt * kKeyZoomRate);
  }
  live = camera;
  return Changed(camera, before);
}

bool IsMouseIdle() {
  const DIApplication* const in = DIApplication::Instance();
  if (!in || !in->mouse) return true;
  // Movement alone leaves the mouse idle; only the wheel and the buttons are looked at.
  if (in->mouse_state.wheel != 0) return false;
  for (const BYTE button : in->mouse_state.buttons)
    if (Held(button)) return false;
  return true;
}

bool MouseMovedBothAxes() {
  const DIApplication* const in = DIApplication::Instance();
  return in && in->mouse_state.x != 0 && in->mouse_state.y != 0;
}

D3DXVECTOR3* GetCursorGroundDirection(D3DXVECTOR3* out, const D3DXVECTOR3& point) {
  *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const RECT client = MainClientRect();
  const std::int64_t width = client.right - client.left, height = client.bottom - client.top;
  const D3DApplication* const app = GetD3DApplication();
  if (width <= 0 || height <= 0 || !app) return out;
  const POINT cursor = CursorInClient();
  // Scales the cursor from client pixels to the logical screen, to compare it with the projected
  // point; the middle of the client area gives half the logical width at any window size.
  const std::int64_t cx = cursor.x * std::int64_t{LogicalScreenWidth} / width;
  const std::int64_t cy = cursor.y * std::int64_t{LogicalScreenHeight} / height;
  D3DXVECTOR3 projected;
  D3DXVec3Project(&projected, &point, &app->viewport, &app->projection, &app->view, nullptr);
  // Screen y grows downward, so the difference is reversed: a cursor above the point gives a
  // positive z, away from the camera.
  D3DXVECTOR3 d(static_cast<float>(cx) - projected.x, 0.0f, projected.y - static_cast<float>(cy));
  D3DXVec3Normalize(&d, &d);
  return TurnToGround(out, d);
}

MoveInput* ReadMoveInput(MoveInput* out) {
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return nullptr;
  std::int32_t x = in->pad.joy.lX, y = in->pad.joy.lY;
  // The stick is dropped only when both axes are below the limit: (499, 499) becomes (0, 0), while
  // (600, 100) stays whole.
  if (std::abs(x) < kStickDeadZone && std::abs(y) < kStickDeadZone) x = y = 0;
  struct KeyStep {
    UINT vk;
    std::int32_t dx, dy;
  };
  static constexpr KeyStep kSteps[] = {
      {VK_DOWN, 0, 1},     {VK_UP, 0, -1},      {VK_RIGHT, 1, 0},    {VK_LEFT, -1, 0},    {VK_NUMPAD8, 0, -1},
      {VK_NUMPAD9, 1, -1}, {VK_NUMPAD6, 1, 0},  {VK_NUMPAD3, 1, 1},  {VK_NUMPAD2, 0, 1},  {VK_NUMPAD1, -1, 1},
      {VK_NUMPAD4, -1, 0}, {VK_NUMPAD7, -1, -1}, {VK_NUMPAD5, 0, 1}};
  // Steps add to the stick and to each other: right and up give (1000, -1000), left and right
  // cancel out.
  for (const KeyStep& step : kSteps) {
    if (!Held(in->keys[step.vk])) continue;
    x += step.dx * kKeyStep;
    y += step.dy * kKeyStep;
  }
  if (x == 0 && y == 0) return nullptr;
  *out = {x, y};
  return out;
}

D3DXVECTOR3* MoveInputToGround(D3DXVECTOR3* out, const std::int32_t x, const std::int32_t y) {
  if (x == 0 && y == 0) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return out;
  }
  // The tilt sets how much y weighs against x. With angle 0.5 and the pair (1000, -1000), along is
  // -546 and d is (1000, 0, 546), about (0.88, 0, 0.48) once normalised.
  const double along = std::trunc(std::tan(static_cast<double>(CurrentFieldSetting().camera.angle)) * y);
  D3DXVECTOR3 d(static_cast<float>(x), 0.0f, static_cast<float>(-along));
  D3DXVec3Normalize(&d, &d);
  return TurnToGround(out, d);
}

}  // namespace tovrane
