// Set-up shared by the tests that run a story on the built game data: the built files copied into
// the program folder, the software device at 1280 x 720 with its fonts, a frame of the frame loop
// and the back buffer read back as a picture.
#pragma once

#include <initializer_list>

#include "script/message/message_fixture.h"
#include "support/golden_picture.h"

namespace scene_test {

class ShippedStoryTest : public message_test::MessageTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // Copies built data files (paths below the program folder) into this test's program folder.
  void CopyBuilt(std::initializer_list<const char*> files) const;
  // The software device at 1280 x 720 with the shared font start-up; a lockable back buffer
  // unless `lockable` is false. Check HasFatalFailure() after it.
  static void OpenDevice(bool lockable = true);
  // The fonts the device and the message windows hold released, and the shared font shut-down.
  static void CloseDevice();
  // The back buffer's rectangle at (left, top), opaque.
  static test_support::Picture BackBuffer(int left, int top, int width, int height);
  static test_support::Picture Screen() { return BackBuffer(0, 0, kWidth, kHeight); }
  // One 1/60 s frame in the frame loop's order: sprites and planes (and the current framed menu
  // when `menus`), then in the scene the script process's step and its draw (and the framed menus
  // over it).
  static void StoryFrame(bool menus = false);
};

}  // namespace scene_test
