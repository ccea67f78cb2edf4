// The save and load operations' test environment on top of the system menu's: saves in the
// program's private user folder and a story engine started as the program starts it, running the
// story of story_hooks.h. The slot table, the save state, the scene and the top-level menus' call
// record go back after each test.
#pragma once

#include <string>
#include <vector>

#include "frontend/menus/message_box.h"
#include "frontend/menus/system_menu_fixture.h"

namespace toplevel_test {

class SaveLoadTest : public SystemMenuTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the story engine again with hooks answering as `answers` says: a Lua table body such
  // as "post_save = true, pre_quit = 'raise'"; 'raise' raises, 'absent' leaves the hook out,
  // 'voice' plays the 2.3 s voice "_farewell" and answers true; 'last_true' answers false, nil,
  // true and 'last_false' true, false.
  void UseHooks(const std::string& answers);
  // The hooks run since the last call, in order.
  std::vector<std::string> TakeHooks();

  // The story entered at `label` as the only script.
  static bool EnterStory(const char* label);
  // The label the story's jump function last received ("nil" before any).
  static std::string Entered();
  // A global of the story engine as text.
  static std::string Global(const std::string& name);
  // The running game's image titled `title` and saved into `slot`; its result.
  static int SaveInto(int slot, const std::u16string& title);

  // The newest menu on the stack as a message box, or null.
  static tovrane::frontend::messagebox_t* Box();
  // The box's text rows, joined by "\n".
  static std::string Text(const tovrane::frontend::messagebox_t& box);
  // Chooses the button answering `result` (a text-only box: any decision answers it).
  static void Answer(tovrane::frontend::messagebox_t& box, int result);
  // The main window's posted WM_COMMAND ids, removed.
  std::vector<UINT> TakeCommands();

 private:
  std::size_t hooks_seen_ = 0;
};

}  // namespace toplevel_test
