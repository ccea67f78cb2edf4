// The game program's entry point: hands over to WinMain as the system would.
//
// Start option: "--no-battle-drawing" runs every battle as drawn while nothing of it is drawn
// (replays and tests of long visits).
#include <string_view>

#include "battle/system/running_battle.h"
#include "platform/kernel/library.h"
#include "platform/windows/display_loss.h"
#include "shell/win_main.h"
#include "tlib/language/language_locale.h"

int main(const int argc, char** const argv) {
  // First of all, before anything reads text settings: the language is chosen from the
  // documents beside the program and its locale applied. (Not in a static initialiser: the
  // platform layer's own tables are not guaranteed to exist before main.)
  InitializeLanguageLocale();
  for (int index = 1; index < argc; ++index) {
    if (std::string_view(argv[index]) == "--no-battle-drawing") tovrane::battle::set_drawing_off(true);
  }
  char command_line[] = "";
  const int status = WinMain(GetModuleHandleW(nullptr), nullptr, command_line, 1);
  // From here the exit handlers tear the program down: a display lost now only ends the process.
  platform::NoteExiting(status);
  return status;
}
