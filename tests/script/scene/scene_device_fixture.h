// Set-up shared by the scene tests that draw on a device: the message windows' test frame with
// the software device at 1280 x 720 and the glyph renderer started first, as the game starts it
// before any font is made, and the back buffer read back as a picture.
#pragma once

#include "script/message/message_fixture.h"
#include "support/golden_picture.h"

namespace scene_test {

class SceneDeviceTest : public message_test::MessageTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // The shared font start-up, then the software device at 1280 x 720 that the fonts draw on, with
  // the game's depth buffer; a lockable back buffer unless `lockable` is false. Check
  // HasFatalFailure() after it.
  static void OpenDevice(bool lockable = true);
  // The fonts the device and the message windows hold released, and the shared font shut-down.
  static void CloseDevice();
  // The back buffer's rectangle at (left, top), opaque.
  static test_support::Picture BackBuffer(int left, int top, int width, int height);
  static test_support::Picture Screen() { return BackBuffer(0, 0, kWidth, kHeight); }
};

}  // namespace scene_test
