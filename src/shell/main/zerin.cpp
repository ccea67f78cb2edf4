// The game program's entry point: hands over to WinMain as the system would.
#include "platform/kernel/library.h"
#include "platform/windows/display_loss.h"
#include "shell/win_main.h"
#include "tlib/language/language_locale.h"

int main() {
  // First of all, before anything reads text settings: the language is chosen from the
  // documents beside the program and its locale applied. (Not in a static initialiser: the
  // platform layer's own tables are not guaranteed to exist before main.)
  InitializeLanguageLocale();
  char command_line[] = "";
  const int status = WinMain(GetModuleHandleW(nullptr), nullptr, command_line, 1);
  // From here the exit handlers tear the program down: a display lost now only ends the process.
  platform::NoteExiting(status);
  return status;
}
