// Set-up shared by the tests that run a story on the built game data: the built files copied into
// the program folder, the story started on the scene's device and a frame of the frame loop.
#pragma once

#include <initializer_list>

#include "script/scene/scene_device_fixture.h"

namespace scene_test {

class ShippedStoryTest : public SceneDeviceTest {
 protected:
  // Copies built data files (paths below the program folder) into this test's program folder.
  void CopyBuilt(std::initializer_list<const char*> files) const;
  // The device opened, the scene, its objects and the message system put back, and the story
  // engine started (its start script not yet run). Check HasFatalFailure() after it.
  static void StartStory(bool lockable = true);
  // The story engine shut down, the scene, its objects and the message system put back, and the
  // device closed.
  static void EndStory();
  // One 1/60 s frame in the frame loop's order: sprites and planes (and the current framed menu
  // when `menus`), then in the scene the script process's step and its draw (and the framed menus
  // over it).
  static void StoryFrame(bool menus = false);
  // A frame as the player's keys see it: StoryFrame with the framed menus, then this frame's keys
  // become the previous ones.
  static void InputFrame();
  // A key pressed or released, in the input layer and in the key state the shortcuts read.
  static void SetKey(UINT vk, bool down);
};

}  // namespace scene_test
