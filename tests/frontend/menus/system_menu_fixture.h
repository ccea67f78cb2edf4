// The system menu's and the message boxes' test environment on top of the top-level menus': the
// sound effects "se001" to "se004" (told apart by their lengths) on a manually mixed sound device,
// the story's system flags back at their defaults, the keys of the input object, and the frame
// loop's advance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/menus/toplevel_fixture.h"
#include "platform/windows/messages.h"

namespace toplevel_test {

class SystemMenuTest : public ToplevelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The effects started since the last call, oldest first ("se001" ...).
  std::vector<std::string> TakeSounds();
  // Whether anything sounds in the next output frames (the mixer's capture).
  static bool Sounding();
  // Holds a key down (bit 7 of the input object's current key array) or lets it go.
  static void SetKey(int vk, bool down);
  // Holds the primary mouse button down (the input object's polled mouse state) or lets it go.
  static void SetButton(bool down);
  // One frame of the "SystemMenu" process (the advance message to the menus, newest first).
  void Frame();
  // Hands the main window's pending messages of this number to the process; how many.
  int DeliverPosted(UINT message);
  // The main window's pending messages, removed, as (message, wparam) pairs.
  std::vector<std::pair<UINT, WPARAM>> TakePosted();

 private:
  long last_sound_id_ = -1;
  bool sound_ = false;
};

}  // namespace toplevel_test
