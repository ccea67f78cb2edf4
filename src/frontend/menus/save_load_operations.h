// Saving, loading, returning to the title and quitting, wherever they start (the slot menus, the
// main window's commands, the system menu, the scripts): the questions, the calls of the save
// image, the notices, the sounds and the scripts' hooks of each step. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/kernel/types.h"

namespace tovrane::frontend {

// What a save or load reports: -1 when the player said no, else the save image's result (0
// success; for a load, 3: it failed after the running game was already discarded).
enum SAVELOAD_RESULT : std::int32_t {
  kSaveLoadDeclined = -1,
  kSaveLoadDone = 0,
  kLoadFailedAfterReset = 3,
};
using saveload_callback_t = std::function<void(SAVELOAD_RESULT)>;

struct load_and_notify_t {
  std::uint16_t code = 0;   // the language's code-page word, for reading the slot's title
  bool from_file = false;   // the save comes from another game's save folder
};

// Saves into `slot` (0-99 chosen, 100-109 automatic, 110 the interrupt save); target 0 means the
// slot's save command. Asks first (the question opens in `family`) when ask >= 0 and a chosen
// slot already holds a save; notify >= 0 shows the success notice. `sixth` changes nothing.
void SaveAndNotify(int slot, int target, bool family, int ask, int notify, bool sixth,
                   const saveload_callback_t& callback);
// Loads `slot` (target 0: its load command). Asks unless ask < 0, or the slot lies past the
// chosen ones and is read from another game's folder or is no automatic or interrupt slot;
// notify >= 1 shows the success notice. Only a load that failed after the game was discarded
// restarts the story, once its notice is answered.
void LoadAndNotify(int slot, int target, bool family, int ask, int notify, bool sixth,
                   const saveload_callback_t& callback, const load_and_notify_t& options);

// The main window's save and load commands (40400 + slot, 40200 + slot) and the quick ones:
// true for a load command, false for a save command; any other command plays the buzzer.
bool command_save_load(int command, int ask, int notify);

// Command 41002: asks, then ends the running story and starts it again from the start script.
void restart_with_confirmation();
// The main window's WM_CLOSE: asks (nothing while the question is open; meanwhile the window
// menu's close item is greyed), then ends the program, after a voice a "post_quit" hook started.
void quit_with_confirmation();

// The menus close because the scene below them is being replaced: the living caller object's
// final flag.
void mark_final_close();
// A window disguise may be shown or hidden now: one is shown, or the current display mode's
// configured disguise type is not 0.
bool disguise_available();

// Fills the story engine's quick save and quick load. Once at start-up.
void install_save_load_calls();

namespace test {
// Replaces the save image's load that the answers call (null: the real one again). No save file
// fails after the running game was discarded (a file is proven whole first), so tests make such
// a load this way.
void SetLoadGameData(int (*load)(UINT id, bool alternative, int mode));
}  // namespace test

}  // namespace tovrane::frontend
