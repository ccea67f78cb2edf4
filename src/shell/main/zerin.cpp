// The game program's entry point: hands over to WinMain as the system would.
#include "platform/library.h"
#include "shell/win_main.h"

int main() {
  char command_line[] = "";
  return WinMain(GetModuleHandleW(nullptr), nullptr, command_line, 1);
}
