// The field view's input helpers, with the input record of each frame set by hand: the mouse and
// key orbits of the field camera, the movement pair from keys and stick, and the directions on
// the ground they give.
#include <gtest/gtest.h>

#include <numbers>

#include "device/d3d/d3d_application.h"
#include "field/input/view_input.h"
#include "field/objects/current_field_setting.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "support/app_device.h"
#include "support/input_object.h"

namespace {

using tovrane::CurrentFieldSetting;

// Drives the field view's input helpers by writing the input record and the cursor directly, one
// call per simulated frame. The orbit helpers change the camera in the shared field setting, so
// tests remember its values first and compare the difference. That setting is put back to its
// defaults before and after each test. Drag and wheel state lives in a MouseOrbitState that the
// test keeps from frame to frame. The tests of ground directions also open the application device,
// because the camera and projection are set through it.
class ViewInputTest : public test_support::InputObjectTest {
 protected:
  void SetUp() override {
    InputObjectTest::SetUp();
    CurrentFieldSetting() = tovrane::SFieldSetting();
  }
  void TearDown() override {
    CurrentFieldSetting() = tovrane::SFieldSetting();
    // Runs after each test, including those that opened no device, and before the base fixture
    // takes its own part down.
    tovrane::D3DApplication::Destroy();
    InputObjectTest::TearDown();
  }

  // One frame of the mouse: the buttons held now and before (bits 0 left, 1 right, 2 middle),
  // the wheel and the cursor in client pixels.
  void Mouse(const int now, const int before, const int x, const int y, const std::int32_t wheel = 0) {
    for (int b = 0; b < 3; ++b) {
      // A held button has the high bit set, as in DirectInput's state: kRight is 2, so bit 1 puts
      // 0x80 in buttons[1].
      In().mouse_state.buttons[b] = (now >> b & 1) ? 0x80 : 0;
      In().previous_mouse.buttons[b] = (before >> b & 1) ? 0x80 : 0;
    }
    In().mouse_state.wheel = wheel;
    POINT at{x, y};
    // SetCursorPos wants screen coordinates. The drags are fed through this real cursor, not
    // through the relative x and y of the mouse record.
    ClientToScreen(window_, &at);
    SetCursorPos(at.x, at.y);
  }
  static constexpr int kLeft = 1, kRight = 2, kMiddle = 4;
  static const tovrane::SFieldCamera& Camera() { return CurrentFieldSetting().camera; }
};

TEST_F(ViewInputTest, ARightDragTurnsAQuarterDegreeAndTiltsAnEighthPerPixel) {
  tovrane::MouseOrbitState state;
  const float axis = Camera().axis, angle = Camera().angle;
  Mouse(kRight, 0, 100, 100);
  // The frame of the press starts the drag and remembers the position; nothing has moved yet, so
  // the answer is false.
  EXPECT_FALSE(tovrane::UpdateMouseOrbit(state, 1.0 / 60));
  EXPECT_TRUE(state.dragging);
  // 40 pixels right at a quarter degree are 10 degrees, 0.1745 radians; 8 pixels down at an eighth
  // are 1 degree.
  Mouse(kRight, kRight, 140, 108);
  EXPECT_TRUE(tovrane::UpdateMouseOrbit(state, 1.0 / 60));
  EXPECT_NEAR(Camera().axis - axis, 0.17453292f, 1e-6f);
  EXPECT_NEAR(Camera().angle - angle, 8 * 0.017453292f * 0.125f, 1e-6f);
  Mouse(0, kRight, 200, 108);  // released: the drag ends
  EXPECT_FALSE(tovrane::UpdateMouseOrbit(state, 1.0 / 60));
  EXPECT_FALSE(state.dragging);
}

TEST_F(ViewInputTest, AMiddleDragZoomsAndAClickOutsideTheClientAreaStartsNothing) {
  tovrane::MouseOrbitState state;
  const float zoom = Camera().zoom;
  Mouse(kMiddle, 0, 50, 50);
  tovrane::UpdateMouseOrbit(state, 1.0 / 60);
  // Two pixels down zoom by 2 * 0.01745 * 64, about 2.23 units.
  Mouse(kMiddle, kMiddle, 50, 52);
  EXPECT_TRUE(tovrane::UpdateMouseOrbit(state, 1.0 / 60));
  EXPECT_NEAR(Camera().zoom - zoom, 2 * 0.017453292f * 64.0f, 1e-4f);

  tovrane::MouseOrbitState outside;
  // The press lands 20 pixels left of the client area. Moving inside with the button still held is
  // no new press, so the drag must not start later either.
  Mouse(kRight, 0, -20, 50);
  tovrane::UpdateMouseOrbit(outside, 1.0 / 60);
  EXPECT_FALSE(outside.dragging);
  Mouse(kRight, kRight, 40, 50);
  EXPECT_FALSE(tovrane::UpdateMouseOrbit(outside, 1.0 / 60));
}

TEST_F(ViewInputTest, AWheelNotchZoomsFiveUnitsAtAHundredASecond) {
  tovrane::MouseOrbitState state;
  const float zoom = Camera().zoom;
  // 120 is one wheel notch and asks for -5 units. At 100 units a second a sixtieth allows 1.667,
  // which leaves -3.333 pending.
  Mouse(0, 0, 10, 10, 120);
  EXPECT_TRUE(tovrane::UpdateMouseOrbit(state, 1.0 / 60));
  EXPECT_NEAR(Camera().zoom - zoom, -100.0 / 60, 1e-4);
  EXPECT_NEAR(state.pending_zoom, -5.0 + 100.0 / 60, 1e-4);
  Mouse(0, 0, 10, 10, 0);
  // The notch takes three frames in all, so two of these finish it and the third finds nothing to
  // do. The remainder must end at exactly 0, or the camera would creep on.
  for (int frame = 0; frame < 3; ++frame) tovrane::UpdateMouseOrbit(state, 1.0 / 60);
  EXPECT_NEAR(Camera().zoom - zoom, -5.0f, 1e-4);
  EXPECT_EQ(state.pending_zoom, 0.0f);
  Mouse(0, 0, 10, 10, -120);
  // A whole second would allow 100 units, but the step stops at the 5 that were asked for and the
  // zoom returns to its start.
  tovrane::UpdateMouseOrbit(state, 1.0);
  EXPECT_NEAR(Camera().zoom - zoom, 0.0f, 1e-4);
}

TEST_F(ViewInputTest, KeysTurnTiltAndZoomOnlyWhenAsked) {
  Key(VK_LEFT, true, true);
  const float axis = Camera().axis;
  // The first flag admits turning and tilting, the second zooming. With the first off, the left
  // key changes nothing.
  EXPECT_FALSE(tovrane::UpdateKeyOrbit(0.5, false, true));
  EXPECT_EQ(Camera().axis, axis);
  EXPECT_TRUE(tovrane::UpdateKeyOrbit(0.5, true, false));
  // Half a second turns by an eighth of a circle, so the rate is 90 degrees a second.
  EXPECT_FLOAT_EQ(Camera().axis - axis, 0.7853982f);
  Key(VK_LEFT, false, false);
  Key(VK_UP, true, true);
  Key(VK_NEXT, true, true);
  const float angle = Camera().angle, zoom = Camera().zoom;
  // Tilt runs at 25 degrees a second and zoom at 100 units a second, both in the same call.
  EXPECT_TRUE(tovrane::UpdateKeyOrbit(0.5, true, true));
  EXPECT_FLOAT_EQ(Camera().angle - angle, 0.5f * 0.4363323f);
  EXPECT_FLOAT_EQ(Camera().zoom - zoom, 50.0f);
}

TEST_F(ViewInputTest, IdleAndBothAxesReadTheMouseOfThisFrame) {
  In().mouse.reset();
  // A pressed button left in the record must not count while there is no mouse.
  In().mouse_state.buttons[0] = 0x80;
  EXPECT_TRUE(tovrane::IsMouseIdle());  // no mouse at all
  In().mouse = std::make_unique<tovrane::DIMouseRecord>();
  In().mouse_state = {};
  EXPECT_TRUE(tovrane::IsMouseIdle());
  // The fifth button counts too, not just the three used for dragging.
  In().mouse_state.buttons[4] = 0x80;
  EXPECT_FALSE(tovrane::IsMouseIdle());
  In().mouse_state = {};
  In().mouse_state.wheel = -1;
  EXPECT_FALSE(tovrane::IsMouseIdle());
  In().mouse_state = {};
  // Movement along x alone is not enough; both axes must be non-zero, whatever their signs.
  In().mouse_state.x = 3;
  EXPECT_FALSE(tovrane::MouseMovedBothAxes());
  In().mouse_state.y = -1;
  EXPECT_TRUE(tovrane::MouseMovedBothAxes());
}

TEST_F(ViewInputTest, KeysAndStickMakeTheMovementPair) {
  tovrane::MoveInput move;
  // A null result means no movement; otherwise the pointer passed in comes back.
  EXPECT_EQ(tovrane::ReadMoveInput(&move), nullptr);
  Key(VK_UP, true, false);
  Key(VK_NUMPAD8, true, true);
  ASSERT_EQ(tovrane::ReadMoveInput(&move), &move);
  EXPECT_EQ(move.x, 0);
  // The arrow and the numpad key each add -1000, and their sum is not clamped.
  EXPECT_EQ(move.y, -2000);
  Key(VK_UP, false, false);
  Key(VK_NUMPAD8, false, false);
  // Stick values of 300 on both axes are too small to count as movement.
  In().pad.joy.lX = 300;
  In().pad.joy.lY = -300;
  EXPECT_EQ(tovrane::ReadMoveInput(&move), nullptr);
  In().pad.joy.lX = 600;
  Key(VK_NUMPAD5, true, true);
  ASSERT_NE(tovrane::ReadMoveInput(&move), nullptr);
  EXPECT_EQ(move.x, 600);
  // Numpad 5 means down, +1000, and the stick's -300 is added to it.
  EXPECT_EQ(move.y, 700);
}

TEST_F(ViewInputTest, AMovementPairBecomesAGroundDirectionFacingTheCamerasWay) {
  CurrentFieldSetting().camera.angle = 0.34906584f;
  D3DXVECTOR3 out;
  // No device has been opened yet. Up on the keys gives +z, and the camera's tilt of 20 degrees
  // leaves y at 0.
  tovrane::MoveInputToGround(&out, 0, -1000);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_NEAR(out.z, 1.0f, 1e-6f);
  // A zero pair gives a zero vector rather than an attempt to normalise nothing.
  tovrane::MoveInputToGround(&out, 0, 0);
  EXPECT_EQ(out, D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  // Seen from the right (the camera turned a quarter), "up" runs along -x.
  ASSERT_NE(test_support::OpenAppDevice(), nullptr);
  const D3DXVECTOR3 eye(10.0f, 5.0f, 0.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  tovrane::D3D_SetCamera(&eye, &at, &up);
  tovrane::MoveInputToGround(&out, 0, -1000);
  EXPECT_NEAR(out.x, -1.0f, 1e-5f);
  EXPECT_NEAR(out.z, 0.0f, 1e-5f);
}

TEST_F(ViewInputTest, TheCursorGivesTheGroundDirectionFromAPoint) {
  ASSERT_NE(test_support::OpenAppDevice(), nullptr);
  const D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  tovrane::D3D_SetViewport(&viewport);
  tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4, 1280.0f / 720.0f, 1.0f, 100.0f);
  const D3DXVECTOR3 eye(0.0f, 10.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  tovrane::D3D_SetCamera(&eye, &at, &up);
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  RECT client{};
  GetClientRect(window_, &client);
  // The cursor in logical pixels, as the helper scales it; the origin projects to the centre.
  const auto expected = [&](const int x, const int y) {
    // The integer divisions come before the conversion to float, so that rounding matches the
    // helper's. Screen y grows downwards, hence 360 minus it. In a client area of 1280 by 720, x =
    // 960 and y = 360 give (320, 0, 0), normalised to +x.
    D3DXVECTOR3 d(static_cast<float>(x * 1280 / client.right - 640), 0.0f, static_cast<float>(360 - y * 720 / client.bottom));
    D3DXVec3Normalize(&d, &d);
    return d;
  };
  D3DXVECTOR3 out;
  // Points to the right, above and to the lower left, none at the centre, where the offset would
  // have no direction.
  for (const POINT at : {POINT{client.right * 3 / 4, client.bottom / 2}, POINT{client.right / 2, client.bottom / 8},
                         POINT{client.right / 5, client.bottom * 7 / 8}}) {
    Mouse(0, 0, at.x, at.y);
    tovrane::GetCursorGroundDirection(&out, origin);
    const D3DXVECTOR3 want = expected(at.x, at.y);
    EXPECT_NEAR(out.x, want.x, 1e-5f) << at.x << ", " << at.y;
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_NEAR(out.z, want.z, 1e-5f) << at.x << ", " << at.y;
  }
  Mouse(0, 0, client.right * 3 / 4, client.bottom / 2);  // to the right: mostly +x
  tovrane::GetCursorGroundDirection(&out, origin);
  EXPECT_GT(out.x, 0.9f);

  // Comes last because the cursor cases above need the window.
  tovrane::ShellGlobals().MainWindow = nullptr;  // no client area: no direction
  tovrane::GetCursorGroundDirection(&out, origin);
  EXPECT_EQ(out, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

}  // namespace
